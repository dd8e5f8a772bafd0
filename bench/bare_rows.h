#pragma once
// The floor of a list's rebuild: `n` rows of short texts added to the same
// widget in one call, nothing computed.
#include <QList>
#include <QTreeWidget>

namespace qorvel::bench {

inline void fill_bare_rows(QTreeWidget* tree, int n) {
  tree->clear();
  QList<QTreeWidgetItem*> items;
  for (int i = 0; i < n; ++i) {
    auto* item = new QTreeWidgetItem();
    for (int c = 0; c < tree->columnCount(); ++c) item->setText(c, QStringLiteral("x%1").arg(i));
    items.append(item);
  }
  tree->addTopLevelItems(items);
}

}  // namespace qorvel::bench

/*
 * Makes column 0 of a tree act as check boxes over the tree's own selection, which is the sole
 * record of what is checked. The event filter and the heading change the selection; the owner
 * calls sync() afterwards to redraw the cells.
 */
#include "ui/main/check_column.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include "ui/main/pending_rows.h"

namespace qorvel::ui {

CheckColumn::CheckColumn(QTreeWidget* tree) : QObject(tree), tree_(tree) {
  // Mouse events of an item view reach its viewport, so the filter sits there; itemAt() and
  // columnAt() take the same viewport coordinates.
  tree_->viewport()->installEventFilter(this);
  tree_->header()->setSectionsClickable(true);
  connect(tree_->header(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (section == 0) toggle_all();
  });
}

void CheckColumn::sync() {
  const QString on = QString::fromUtf8(CHECK_ON);
  const QString off = QString::fromUtf8(CHECK_OFF);
  for (int i = 0, n = tree_->topLevelItemCount(); i < n; ++i) {
    QTreeWidgetItem* item = tree_->topLevelItem(i);
    const QString& want = item->isSelected() ? on : off;
    if (item->text(0) != want) item->setText(0, want);
  }
}

void CheckColumn::toggle_all() {
  const int n = tree_->topLevelItemCount();
  if (n == 0) return;
  const int selected = static_cast<int>(tree_->selectedItems().size());
  if (selected == n) {
    tree_->clearSelection();
  } else {
    tree_->selectAll();
  }
}

bool CheckColumn::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // A quick second click arrives as a double click in place of a press, so it has to toggle too.
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
      type != QEvent::MouseButtonRelease) {
    return QObject::eventFilter(watched, event);
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (type == QEvent::MouseButtonRelease) {
    const bool swallow = swallow_release_;
    swallow_release_ = false;
    return swallow;
  }
  if (mouse->button() != Qt::LeftButton) return false;
  const QPoint pos = mouse->position().toPoint();
  QTreeWidgetItem* item = tree_->itemAt(pos);
  if (!item || tree_->columnAt(pos.x()) != 0) return false;
  // The ordinary click would replace the selection; a check cell adds or removes one row.
  item->setSelected(!item->isSelected());
  // The tree never saw this press, so its matching release is withheld as well.
  swallow_release_ = true;
  return true;
}

}  // namespace qorvel::ui

#include "ui/theme/tree_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>

namespace qorvel::ui {

namespace {

// Cell padding of the list style on each side of a cell's text.
constexpr int kCellPadding = 6;

class ColumnFit : public QObject {
 public:
  ColumnFit(QTreeWidget* tree, std::vector<TreeColumn> columns)
      : QObject(tree), tree_(tree), columns_(std::move(columns)) {
    setObjectName(QStringLiteral("column_fit"));
    tree->viewport()->installEventFilter(this);
    tree->header()->installEventFilter(this);
  }

  // Given widths raised to what each heading needs in the heading font.
  std::vector<int> bases() const {
    std::vector<int> out;
    const QHeaderView* header = tree_->header();
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
      out.push_back(std::max(columns_[static_cast<size_t>(i)].width, header->sectionSizeHint(i)));
    }
    return out;
  }

  void apply() {
    std::vector<bool> stretch;
    for (const auto& c : columns_) stretch.push_back(c.stretch);
    const std::vector<int> widths = fit_column_widths(bases(), stretch, tree_->viewport()->width());
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
      if (tree_->columnWidth(i) != widths[static_cast<size_t>(i)])
        tree_->setColumnWidth(i, widths[static_cast<size_t>(i)]);
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize || type == QEvent::Polish || type == QEvent::FontChange ||
        type == QEvent::StyleChange || type == QEvent::Show) {
      if (watched == tree_->viewport() || watched == tree_->header()) apply();
    } else if (type == QEvent::ToolTip && watched == tree_->viewport()) {
      return show_cut_text(static_cast<QHelpEvent*>(event));
    }
    return false;
  }

 private:
  bool show_cut_text(QHelpEvent* help) {
    const QModelIndex index = tree_->indexAt(help->pos());
    if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect rect = tree_->visualRect(index);
    const QFont font = index.data(Qt::FontRole).isValid() ? index.data(Qt::FontRole).value<QFont>()
                                                          : tree_->font();
    if (text.isEmpty() || QFontMetrics(font).horizontalAdvance(text) + 2 * kCellPadding <= rect.width()) {
      QToolTip::hideText();
      return true;
    }
    QToolTip::showText(help->globalPos(), text, tree_->viewport(), rect);
    return true;
  }

  QTreeWidget* tree_;
  std::vector<TreeColumn> columns_;
};

const ColumnFit* fit_of(const QTreeWidget* tree) {
  return tree->findChild<const ColumnFit*>(QStringLiteral("column_fit"), Qt::FindDirectChildrenOnly);
}

}  // namespace

std::vector<int> fit_column_widths(const std::vector<int>& bases, const std::vector<bool>& stretch,
                                   int room) {
  std::vector<int> widths = bases;
  int total = 0;
  int stretch_total = 0;
  int last = -1;
  for (size_t i = 0; i < bases.size(); ++i) {
    total += bases[i];
    if (i < stretch.size() && stretch[i]) {
      stretch_total += bases[i];
      last = static_cast<int>(i);
    }
  }
  const int extra = room - total;
  if (extra <= 0 || stretch_total == 0) return widths;
  int left = extra;
  for (size_t i = 0; i < bases.size(); ++i) {
    if (i >= stretch.size() || !stretch[i]) continue;
    const int share = static_cast<int>(i) == last ? left : extra * bases[i] / stretch_total;
    widths[i] += share;
    left -= share;
  }
  return widths;
}

void set_tree_columns(QTreeWidget* tree, const std::vector<TreeColumn>& columns) {
  tree->setColumnCount(static_cast<int>(columns.size()));
  QStringList headings;
  for (const auto& c : columns) headings << c.heading;
  tree->setHeaderLabels(headings);
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  tree->setTextElideMode(Qt::ElideRight);
  QHeaderView* header = tree->header();
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(20);
  header->setTextElideMode(Qt::ElideNone);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const TreeColumn& c = columns[static_cast<size_t>(i)];
    tree->setColumnWidth(i, c.width);
    header->setSectionResizeMode(i, c.stretch ? QHeaderView::Interactive : QHeaderView::Fixed);
    tree->headerItem()->setTextAlignment(i, c.align | Qt::AlignVCenter);
  }
  (new ColumnFit(tree, columns))->apply();
}

int tree_columns_min_width(const QTreeWidget* tree) {
  const ColumnFit* fit = fit_of(tree);
  if (!fit) return 0;
  int sum = 0;
  for (int w : fit->bases()) sum += w;
  return sum;
}

}  // namespace qorvel::ui

/*
 * Keeps the columns of a tree list fitted to its viewport. set_tree_columns sets up the header and
 * attaches a ColumnFit, which stays with the tree as its child and listens to resizes, style
 * changes and, where needed, model changes. On each of these it measures a base and a least width
 * per column and has fit_column_widths, which is plain arithmetic without widgets, spread the
 * spare or missing room. The width queries at the end find the same object again and add up the
 * same measurements, so a window sized by them agrees with what the list will do.
 */
#include "ui/theme/tree_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

namespace qorvel::ui {

namespace {

// Cell padding of the list style on each side of a cell's text.
constexpr int kCellPadding = 6;

// Owned by the tree through the parent link, so its pointer to the tree stays valid for as long as
// it can be used.
class ColumnFit : public QObject {
 public:
  ColumnFit(QTreeWidget* tree, std::vector<TreeColumn> columns)
      : QObject(tree), tree_(tree), columns_(std::move(columns)) {
    // fit_of searches by this name, so the two strings have to stay equal. The class has no
    // meta-object of its own, which leaves the name to tell it from other children.
    setObjectName(QStringLiteral("column_fit"));
    tree->viewport()->installEventFilter(this);
    tree->header()->installEventFilter(this);
    tree->installEventFilter(this);  // the cells' font comes with the style sheet
    // Without a column that fits its content the widths do not depend on the cells, so the model
    // is not watched at all.
    if (std::any_of(columns_.begin(), columns_.end(), [](const TreeColumn& c) { return c.fit_content; })) {
      // Once per burst of changes: a list is filled cell by cell.
      QAbstractItemModel* model = tree->model();
      const auto later = [this] { schedule(); };
      connect(model, &QAbstractItemModel::rowsInserted, this, later);
      connect(model, &QAbstractItemModel::rowsRemoved, this, later);
      connect(model, &QAbstractItemModel::dataChanged, this, later);
      connect(model, &QAbstractItemModel::modelReset, this, later);
    }
  }

  // Given widths raised to what each heading needs in the heading font and,
  // for a column that fits its content, to its widest cell.
  std::vector<int> bases() const {
    std::vector<int> out;
    const QHeaderView* header = tree_->header();
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
      const TreeColumn& c = columns_[static_cast<size_t>(i)];
      // The largest of three wins: a given width of 60, a heading needing 74 and a widest cell of
      // 90 make a base of 90.
      out.push_back(std::max({c.width, header->sectionSizeHint(i), c.fit_content ? content_width(i) : 0}));
    }
    return out;
  }

  // Takes the result of bases() as an argument so the cells are not measured a second time.
  std::vector<int> leasts(const std::vector<int>& bases) const {
    std::vector<int> out;
    const QHeaderView* header = tree_->header();
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
      const TreeColumn& c = columns_[static_cast<size_t>(i)];
      const int base = bases[static_cast<size_t>(i)];
      // A least of 0 pins the column to its base. Otherwise the heading is the lower bound: base
      // 220, least 120 and a heading of 140 give 140. The outer min keeps a least larger than the
      // base from exceeding it.
      out.push_back(c.least <= 0 ? base : std::min(base, std::max(c.least, header->sectionSizeHint(i))));
    }
    return out;
  }

  void apply() {
    // Cleared before the work, so a change that arrives while the widths are being set can
    // schedule another pass.
    scheduled_ = false;
    std::vector<bool> stretch;
    for (const auto& c : columns_) stretch.push_back(c.stretch);
    const std::vector<int> base = bases();
    const std::vector<int> widths = fit_column_widths(base, stretch, tree_->viewport()->width(), leasts(base));
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
      // Unchanged columns are skipped, which spares the header and view needless layout work on
      // each resize.
      if (tree_->columnWidth(i) != widths[static_cast<size_t>(i)])
        tree_->setColumnWidth(i, widths[static_cast<size_t>(i)]);
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize || type == QEvent::Polish || type == QEvent::FontChange ||
        type == QEvent::StyleChange || type == QEvent::Show) {
      // A filter runs before the watched widget handles the event. The tree's own style and font
      // changes are therefore put off to the event loop, when the new font can be measured.
      if (watched == tree_->viewport() || watched == tree_->header()) apply();
      if (watched == tree_) schedule();
    } else if (type == QEvent::ToolTip && watched == tree_->viewport()) {
      return show_cut_text(static_cast<QHelpEvent*>(event));
    }
    return false;
  }

 private:
  void schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    // A zero timer fires once control is back in the event loop: filling 100 rows makes many
    // change signals but one fit. As the timer's context, this object also cancels the call when
    // it is destroyed.
    QTimer::singleShot(0, this, [this] { apply(); });
  }

  // Measures top-level rows and goes through all of them on each call; child items are not
  // counted.
  int content_width(int column) const {
    int widest = 0;
    for (int r = 0; r < tree_->topLevelItemCount(); ++r) {
      const QTreeWidgetItem* item = tree_->topLevelItem(r);
      const QVariant font = item->data(column, Qt::FontRole);
      // Rounded up: a cell a fraction of a pixel short is drawn cut.
      const QFontMetricsF metrics(font.isValid() ? font.value<QFont>() : tree_->font());
      widest = std::max(widest, static_cast<int>(std::ceil(metrics.horizontalAdvance(item->text(column)))));
    }
    // An empty column asks for nothing, not even padding. Text 40.2 pixels wide counts as 41, plus
    // 12 of padding makes 53.
    return widest == 0 ? 0 : widest + 2 * kCellPadding;
  }

  bool show_cut_text(QHelpEvent* help) {
    const QModelIndex index = tree_->indexAt(help->pos());
    // A cell with its own tool tip is left to the view's normal handling, as is the space outside
    // the cells.
    if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect rect = tree_->visualRect(index);
    const QFont font = index.data(Qt::FontRole).isValid() ? index.data(Qt::FontRole).value<QFont>()
                                                          : tree_->font();
    // Same padding as in content_width. In a 100-pixel cell, text of 95 pixels needs 107 and gets
    // a tip; text of 88 just fits and any tip still showing is hidden.
    if (text.isEmpty() || QFontMetrics(font).horizontalAdvance(text) + 2 * kCellPadding <= rect.width()) {
      QToolTip::hideText();
      return true;
    }
    // Passing the cell's rectangle makes Qt hide the tip once the pointer leaves that cell.
    QToolTip::showText(help->globalPos(), text, tree_->viewport(), rect);
    return true;
  }

  QTreeWidget* tree_;
  std::vector<TreeColumn> columns_;
  bool scheduled_ = false;
};

const ColumnFit* fit_of(const QTreeWidget* tree) {
  return tree->findChild<const ColumnFit*>(QStringLiteral("column_fit"), Qt::FindDirectChildrenOnly);
}

}  // namespace

namespace {

// Shares `amount` among the columns in proportion to their weights; the last
// weighted column takes what rounding leaves.
std::vector<int> share_out(const std::vector<int>& weights, int amount) {
  std::vector<int> shares(weights.size(), 0);
  int total = 0;
  int last = -1;
  for (size_t i = 0; i < weights.size(); ++i) {
    total += weights[i];
    if (weights[i] > 0) last = static_cast<int>(i);
  }
  // With no weighted column nothing is handed out, and the division below never sees a zero.
  if (total == 0) return shares;
  int left = amount;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] <= 0) continue;
    // The product is taken in 64 bits so that large widths cannot overflow. Weights 200, 100 and 0
    // with 100 pixels give 66, then the remaining 34, then 0, so the shares add up to the amount.
    const int share = static_cast<int>(i) == last ? left : static_cast<int>(static_cast<long long>(amount) * weights[i] / total);
    shares[i] = share;
    left -= share;
  }
  return shares;
}

}  // namespace

std::vector<int> fit_column_widths(const std::vector<int>& bases, const std::vector<bool>& stretch,
                                   int room, const std::vector<int>& leasts) {
  std::vector<int> widths = bases;
  int total = 0;
  for (int b : bases) total += b;
  std::vector<int> weights(bases.size(), 0);
  // Bases 100 and 200, both stretching, in 360 pixels: the spare 60 splits into 20 and 40, giving
  // 120 and 240.
  if (room >= total) {
    for (size_t i = 0; i < bases.size(); ++i)
      if (i < stretch.size() && stretch[i]) weights[i] = bases[i];
    const std::vector<int> shares = share_out(weights, room - total);
    for (size_t i = 0; i < bases.size(); ++i) widths[i] += shares[i];
    return widths;
  }
  int can_give = 0;
  // A missing entry in leasts leaves that column's weight at 0, so it keeps its base.
  for (size_t i = 0; i < bases.size() && i < leasts.size(); ++i) {
    weights[i] = std::max(0, bases[i] - leasts[i]);
    can_give += weights[i];
  }
  // The cut is capped at what the columns can give. Bases 100 and 200 with leasts 100 and 120: 250
  // pixels give 100 and 150, while 200 pixels give 100 and 120, and the 20 too many are scrolled.
  const std::vector<int> shares = share_out(weights, std::min(can_give, total - room));
  for (size_t i = 0; i < bases.size(); ++i) widths[i] -= shares[i];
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
  // Qt would otherwise stretch the last section by itself and work against the widths set by
  // ColumnFit.
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(20);
  header->setTextElideMode(Qt::ElideNone);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const TreeColumn& c = columns[static_cast<size_t>(i)];
    tree->setColumnWidth(i, c.width);
    // Qt's own Stretch mode would not accept widths from code. Interactive also lets the user drag
    // the column, but the next fit computes the widths afresh and replaces a dragged one.
    header->setSectionResizeMode(i, c.stretch ? QHeaderView::Interactive : QHeaderView::Fixed);
    // Aligns the heading alone; whoever fills the list aligns the cells to match.
    tree->headerItem()->setTextAlignment(i, c.align | Qt::AlignVCenter);
  }
  (new ColumnFit(tree, columns))->apply();
}

namespace {

// The columns' widths added up, each at its least or at its base.
int columns_width(const ColumnFit& fit, bool at_base) {
  const std::vector<int> bases = fit.bases();
  int sum = 0;
  for (int w : at_base ? bases : fit.leasts(bases)) sum += w;
  return sum;
}

}  // namespace

int tree_columns_min_width(const QTreeWidget* tree) {
  const ColumnFit* fit = fit_of(tree);
  return fit ? columns_width(*fit, false) : 0;
}

int tree_room_needed(const QTreeWidget* tree, const QWidget* holder, bool at_base) {
  const ColumnFit* fit = fit_of(tree);
  if (!fit) return 0;
  const int columns = columns_width(*fit, at_base);
  // What surrounds the viewport: frames, margins and a vertical bar that already shows. With a
  // holder of 600 and a viewport of 560 that is 40; columns of 500 and a hidden 14-pixel bar then
  // need 554. Both widths are current ones, so the list should have been laid out first.
  const int around = holder->width() - tree->viewport()->width();
  const QScrollBar* bar = tree->verticalScrollBar();
  // A visible bar is already part of around; adding it here too would count it twice.
  const int bar_room = bar->isVisibleTo(tree) ? 0 : bar->sizeHint().width();
  return columns + std::max(0, around) + bar_room;
}

}  // namespace qorvel::ui

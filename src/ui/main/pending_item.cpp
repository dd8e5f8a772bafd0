/*
 * Makes list rows in two steps: a record is first turned into a view of ready Qt values, then a
 * view and a position become a tree item. The item answers for colours, alignment, key and
 * position from its own fields and leaves the texts to the base class. Callers handle plain
 * QTreeWidgetItem pointers and read key and position back through two private roles.
 */
#include "ui/main/pending_item.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "ui/theme/sort_items.h"

namespace qorvel::ui {

namespace {

// The two roles must stay distinct and at or above Qt::UserRole, below which Qt keeps its own.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kPositionRole = Qt::UserRole + 1;
// These indexes must match the order of pending_columns and pending_cells, or the numeric
// comparison applies to the wrong column.
constexpr int kBlkoduColumn = 1;
constexpr int kToplamColumn = 5;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Fill, text colour, alignment and key come from the row, not from per-cell
// values: a rebuild then costs little more than handing over the texts.
class PendingItem final : public QTreeWidgetItem {
 public:
  // The parity of the position picks the fill: position 4 takes fill[0], position 7 takes fill[1].
  // The position is fixed at creation, so after sorting a row keeps its fill and its original
  // position.
  PendingItem(const PendingRowView& view, size_t position)
      : key_(view.blkodu), toplam_(view.toplam), position_(position), fill_(view.fill[position % 2]),
        muted_(view.muted) {
    for (int c = 0; c < kPendingColumnCount; ++c) setText(c, view.cells[static_cast<size_t>(c)]);
  }
  QVariant data(int column, int role) const override {
    switch (role) {
      case kKeyRole:
        return column == 0 ? QVariant(static_cast<qlonglong>(key_)) : QVariant();
      case kPositionRole:
        return column == 0 ? QVariant(static_cast<qulonglong>(position_)) : QVariant();
      case Qt::BackgroundRole:
        return fill_;
      case Qt::ForegroundRole:
        return muted_ ? QVariant(muted_text()) : QVariant();
      case Qt::TextAlignmentRole:
        return static_cast<int>(alignment(column) | Qt::AlignVCenter);
      default:
        return QTreeWidgetItem::data(column, role);
    }
  }
  // Numbers by value, texts in Turkish order.
  bool operator<(const QTreeWidgetItem& other) const override {
    // An item of another class gives null here and is compared by text.
    const auto* o = dynamic_cast<const PendingItem*>(&other);
    const int column = treeWidget() ? treeWidget()->sortColumn() : kBlkoduColumn;
    // Compared as text, 1000 would come before 900.
    if (o && column == kBlkoduColumn) return key_ < o->key_;
    if (o && column == kToplamColumn) return toplam_ < o->toplam_;
    return turkish_less(text(column), other.text(column));
  }

 private:
  static const QBrush& muted_text() {
    static const QBrush brush(color(Color::text_muted));
    return brush;
  }
  static Qt::Alignment alignment(int column) {
    // Column 0 is centred without consulting its column definition.
    if (column == 0) return Qt::AlignHCenter;
    const ColumnDef& def = pending_columns()[static_cast<size_t>(column)];
    return def.right_aligned ? Qt::AlignRight : Qt::AlignLeft;
  }
  int64_t key_;
  double toplam_;
  size_t position_;
  QBrush fill_;
  bool muted_;
};

}  // namespace

PendingRowView pending_row_view(const db::BeklemeRow& row) {
  PendingRowView view;
  view.blkodu = row.blkodu;
  view.toplam = row.toplam;
  const auto cells = pending_cells(row);
  for (size_t c = 0; c < cells.size(); ++c) view.cells[c] = qs(cells[c]);
  // Asked for both parities so that the view fits any position; the muted flag is taken from the
  // even look alone.
  const RowLook even = pending_row_look(row, 0);
  view.fill = {QBrush(color(even.fill)), QBrush(color(pending_row_look(row, 1).fill))};
  view.muted = even.muted;
  return view;
}

// The caller owns the item until it is added to a tree.
QTreeWidgetItem* pending_item(const PendingRowView& view, size_t position) {
  return new PendingItem(view, position);
}

// Key and position are answered for column 0 only, hence the fixed column here and below.
int64_t pending_item_key(const QTreeWidgetItem* item) { return item->data(0, kKeyRole).toLongLong(); }

size_t pending_item_position(const QTreeWidgetItem* item) {
  return static_cast<size_t>(item->data(0, kPositionRole).toULongLong());
}

}  // namespace qorvel::ui

#pragma once
// Lists that sort by a click on a heading: numbers and dates by their value,
// texts in Turkish alphabetical order. The selection stays with its rows, and
// the rows keep the order they were added in until a heading is clicked.
#include <QTreeWidgetItem>

class QTreeWidget;

namespace qorvel::ui {

// A cell's sort value (a number, or a text that sorts as it stands, such as
// an ISO time stamp); cells without one sort by their text.
inline constexpr int kSortRole = Qt::UserRole + 40;

class SortItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override;
};

// A click on a heading from `first_column` on sorts by it (again: the other
// way round); the list shows which.
void make_sortable(QTreeWidget* tree, int first_column = 0);
// After a refill: the rows in the order last chosen.
void resort(QTreeWidget* tree);
void set_sort_value(QTreeWidgetItem* item, int column, const QVariant& value);

// Turkish order of two texts (ç after c, ı before i, case folded the Turkish way).
bool turkish_less(const QString& a, const QString& b);
// `needle` in `text`, both lower-cased the Turkish way (İ→i, I→ı).
bool turkish_contains(const QString& text, const QString& needle);

}  // namespace qorvel::ui

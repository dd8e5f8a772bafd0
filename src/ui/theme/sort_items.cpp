/*
 * Sorts tree rows by a clicked heading. The click handler keeps the chosen column and direction in
 * two dynamic properties of the tree, and resort reads them back after a refill. Both go through
 * sortItems, which compares rows with operator<, so rows must be SortItem objects for the values
 * stored by set_sort_value to count.
 */
#include "ui/theme/sort_items.h"

#include <QCollator>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>

namespace qorvel::ui {

bool turkish_less(const QString& a, const QString& b) {
  // Built once, read only afterwards.
  static const QCollator collator = [] {
    QCollator c{QLocale(QLocale::Turkish, QLocale::Turkey)};
    // Digits compare as numbers: "Raf 2" comes before "Raf 10".
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator.compare(a, b) < 0;
}

bool turkish_contains(const QString& text, const QString& needle) {
  const QLocale tr(QLocale::Turkish, QLocale::Turkey);
  return tr.toLower(text).contains(tr.toLower(needle));
}

bool SortItem::operator<(const QTreeWidgetItem& other) const {
  const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
  const QVariant a = data(column, kSortRole);
  const QVariant b = other.data(column, kSortRole);
  if (a.isValid() && b.isValid()) {
    // Texts compare by code unit, which puts ISO time stamps in time order.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) return a.toString() < b.toString();
    return a.toDouble() < b.toDouble();
  }
  if (a.isValid() != b.isValid()) return b.isValid();  // rows without a value first
  return turkish_less(text(column), other.text(column));
}

void make_sortable(QTreeWidget* tree, int first_column) {
  QHeaderView* header = tree->header();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  tree->setProperty("sort_column", -1);
  QObject::connect(header, &QHeaderView::sectionClicked, tree, [tree, first_column](int section) {
    const int before = tree->property("sort_column").toInt();
    const auto order = static_cast<Qt::SortOrder>(tree->property("sort_order").toInt());
    if (section < first_column) {
      // A heading that does not sort (the check column) leaves the order shown as it was.
      tree->header()->setSortIndicator(before, order);
      return;
    }
    // Clicks on one heading alternate ascending and descending; another heading starts ascending.
    // An unset sort_order reads as 0, which is ascending.
    const Qt::SortOrder next =
        before == section && order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    tree->setProperty("sort_column", section);
    tree->setProperty("sort_order", static_cast<int>(next));
    tree->sortItems(section, next);
    if (QTreeWidgetItem* current = tree->currentItem()) tree->scrollToItem(current);
  });
}

void resort(QTreeWidget* tree) {
  const int column = tree->property("sort_column").toInt();
  // make_sortable must have run first: its -1 means no heading chosen yet, while an unset property
  // would read as 0 and sort by the first column.
  if (column >= 0) tree->sortItems(column, static_cast<Qt::SortOrder>(tree->property("sort_order").toInt()));
}

void set_sort_value(QTreeWidgetItem* item, int column, const QVariant& value) {
  item->setData(column, kSortRole, value);
}

}  // namespace qorvel::ui

#pragma once
// A pending record as a row of the list: its texts and fills made once when
// the list loads, so that a search keystroke only hands out shared strings.
#include <QBrush>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

#include "db/rows.h"
#include "ui/main/pending_rows.h"

class QTreeWidgetItem;

namespace qorvel::ui {

struct PendingRowView {
  int64_t blkodu = 0;
  double toplam = 0.0;  // sorts the amount column by value
  std::array<QString, kPendingColumnCount> cells;
  std::array<QBrush, 2> fill;  // at an even and at an odd position of the shown list
  bool muted = false;
};
PendingRowView pending_row_view(const db::BeklemeRow& row);

// A list row at `position` of the shown list; its key is the record's BLKODU.
QTreeWidgetItem* pending_item(const PendingRowView& view, size_t position);
int64_t pending_item_key(const QTreeWidgetItem* item);
// The row's place in the shown list when it was added, whatever the sort since.
size_t pending_item_position(const QTreeWidgetItem* item);

}  // namespace qorvel::ui

#pragma once
// Column headings, widths and alignment of a themed list, with the stretch
// rule applied to the extra room only: a column is never narrower than its
// given width (nor than its heading), the list scrolls sideways instead, and
// a cell that is still cut shows its full text in a tool tip.
#include <QString>
#include <vector>

class QTreeWidget;

namespace qorvel::ui {

struct TreeColumn {
  QString heading;
  int width = 0;
  bool stretch = false;  // takes a share of the extra width, in proportion to `width`
  Qt::Alignment align = Qt::AlignLeft;
};

void set_tree_columns(QTreeWidget* tree, const std::vector<TreeColumn>& columns);

// Sum of the columns' least widths (given width or heading, the larger);
// 0 for a list without set_tree_columns.
int tree_columns_min_width(const QTreeWidget* tree);

// Widths of `count` columns: each at least its base width; the room beyond
// the bases shared by the stretching columns in proportion to their bases.
std::vector<int> fit_column_widths(const std::vector<int>& bases, const std::vector<bool>& stretch,
                                   int room);

}  // namespace qorvel::ui

#pragma once
// Column headings, widths and alignment of a themed list, with the stretch
// rule applied to the extra room only. A column is never narrower than its
// heading; one given a least width gives up room down to it when the list is
// narrow (its texts elide); below that the list scrolls sideways. A cell that
// is still cut shows its full text in a tool tip.
#include <QString>
#include <vector>

class QTreeWidget;
class QWidget;

namespace qorvel::ui {

struct TreeColumn {
  QString heading;
  int width = 0;
  bool stretch = false;  // takes a share of the extra width, in proportion to `width`
  Qt::Alignment align = Qt::AlignLeft;
  // Width the column may shrink to when room is short (0: never below `width`);
  // for a column of names, not of amounts (those fit their content).
  int least = 0;
  // Never narrower than its widest cell: amounts and codes are never cut.
  bool fit_content = false;
};

void set_tree_columns(QTreeWidget* tree, const std::vector<TreeColumn>& columns);

// Sum of the columns' least widths (each at least its heading and, where it
// fits its content, its widest cell); 0 for a list without set_tree_columns.
int tree_columns_min_width(const QTreeWidget* tree);

// Width `holder` (the list or a frame around it) needs to show every column
// of `tree` at its least width (or at its base width: `at_base`) without a
// sideways scroll bar, counting a vertical scroll bar also while none shows.
int tree_room_needed(const QTreeWidget* tree, const QWidget* holder, bool at_base = false);

// Widths of the columns for `room` pixels. Room beyond the bases goes to the
// stretching columns in proportion to their bases; room short of the bases is
// taken from the columns whose least is below their base, in proportion to
// what each can give, never below its least. `leasts` empty: none shrinks.
std::vector<int> fit_column_widths(const std::vector<int>& bases, const std::vector<bool>& stretch,
                                   int room, const std::vector<int>& leasts = {});

}  // namespace qorvel::ui

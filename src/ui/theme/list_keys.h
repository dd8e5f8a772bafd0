#pragma once
// Keys every list shares.
class QTreeWidget;

namespace qorvel::ui {

// The first arrow key in a list without a selection selects the row under
// the cursor (the first row once the list has the focus) instead of
// stepping past it.
void select_first_on_arrow(QTreeWidget* list);

}  // namespace qorvel::ui

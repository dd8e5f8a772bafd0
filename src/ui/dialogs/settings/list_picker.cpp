/*
 * Shows a modal list and returns the row the user takes. `pick_from_list` runs the dialog and
 * reads `chosen` only after acceptance; the button, Enter and a double-click all end in
 * `take_selected`. Rows are counted as in the entries passed in, so callers can index their own
 * list with the result.
 */
#include "ui/dialogs/settings/list_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

namespace {
constexpr int kMaxRows = 12;
}

ListPickerDialog::ListPickerDialog(const Theme& theme, const QString& title, const QStringList& entries,
                                   QWidget* anchor, int start_row)
    : QDialog(anchor) {
  setWindowTitle(title);
  setModal(true);
  auto* col = new QVBoxLayout(this);
  const int pad = theme.space(Space::md);
  col->setContentsMargins(pad, pad, pad, pad);
  col->setSpacing(theme.space(Space::sm));
  auto* heading = new QLabel(title, this);
  heading->setFont(theme.ft(Type::body_bold));
  col->addWidget(heading);

  list_ = new QListWidget(this);
  list_->addItems(entries);
  // A start row outside the list falls back to the first entry; an empty list keeps no current
  // row.
  list_->setCurrentRow(start_row >= 0 && start_row < list_->count() ? start_row : 0);
  const int rows = std::min<int>(kMaxRows, static_cast<int>(entries.size()));
  // Sized from the first row's height: 5 entries ask for 5 rows, 40 entries for 12 and the rest
  // scroll. The frame is added at top and bottom.
  list_->setMinimumHeight(list_->sizeHintForRow(0) * std::max(rows, 1) + 2 * list_->frameWidth());
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { take_selected(); });
  col->addWidget(list_, 1);

  auto* buttons = new QHBoxLayout();
  QPushButton* cancel = secondary_button(this, QStringLiteral("Vazgeç"), [this] { reject(); });
  // Push buttons in a dialog are auto-default; without this, Enter would cancel while this button
  // has the focus.
  cancel->setAutoDefault(false);
  QPushButton* take = primary_button(this, QStringLiteral("Seç"), [this] { take_selected(); });
  take->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  buttons->addWidget(take);
  col->addLayout(buttons);

  resize(360, 320);
  // `window()` finds the top-level window, so `anchor` may be any widget inside it.
  if (anchor) move(anchor->window()->geometry().topLeft() + QPoint(60, 60));
  list_->setFocus();
  if (list_->currentItem()) list_->scrollToItem(list_->currentItem(), QAbstractItemView::PositionAtCenter);
}

void ListPickerDialog::take_selected() {
  const int row = list_->currentRow();
  // Without a current row the dialog stays open. The row is stored before `accept` so that it is
  // there when `exec` returns.
  if (row < 0) return;
  chosen_ = row;
  accept();
}

std::optional<int> pick_from_list(const Theme& theme, QWidget* anchor, const QString& title,
                                  const QStringList& entries, int start_row) {
  if (entries.isEmpty()) return std::nullopt;
  ListPickerDialog dialog(theme, title, entries, anchor, start_row);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.chosen();
}

}  // namespace qorvel::ui

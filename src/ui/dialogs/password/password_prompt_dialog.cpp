/*
 * Builds the password prompt and leaves the judgement of an entry to the accept_ callback. A true
 * reply closes the window as accepted; a false one shows the error line and waits for another try,
 * so exec() ends only on success or cancelling.
 */
#include "ui/dialogs/password/password_prompt_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/password/password_parts.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

// The title serves as both window title and heading. `accept` must hold a callable, because
// confirm() invokes it without a check.
PasswordPromptDialog::PasswordPromptDialog(const Theme& theme, QWidget* parent,
                                           const QString& title, Accept accept)
    : QDialog(parent), accept_(std::move(accept)) {
  setWindowTitle(title);
  setModal(true);
  auto* col = small_window_column(theme, this);
  heading_ = password_heading(theme, this, title);
  col->addWidget(heading_);
  col->addWidget(muted_label(this, QStringLiteral("Yönetici şifresini girin.")));
  field_ = password_field(this);
  col->addWidget(field_);
  cancel_ = secondary_button(this, QStringLiteral("✕  İptal"), [this] { reject(); });
  confirm_ = primary_button(this, QStringLiteral("✓  Onayla"), [this] { confirm(); });
  error_ = add_error_and_buttons(theme, col, cancel_, confirm_);
  fix_small_window(theme, this, 380, 200);
  field_->setFocus();
}

void PasswordPromptDialog::confirm() {
  if (accept_(field_->text())) {
    accept();
    return;
  }
  // The message stays visible while the next entry is typed, as nothing here clears it.
  error_->setText(QStringLiteral("Şifre hatalı."));
  field_->clear();
  field_->setFocus();
}

}  // namespace qorvel::ui

/*
 * Builds the window for a new password and passes both entries to the save callback. The window
 * has no password rules of its own: the callback decides, an absent reply closes the window as
 * accepted, and a message keeps it open.
 */
#include "ui/dialogs/password/new_password_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/password/password_parts.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

// `store` must hold a callable, since save() invokes it without checking.
NewPasswordDialog::NewPasswordDialog(const Theme& theme, QWidget* parent, Save store)
    : QDialog(parent), save_fn_(std::move(store)) {
  setWindowTitle(QStringLiteral("Yönetici şifresini değiştir"));
  setModal(true);
  auto* col = small_window_column(theme, this);
  col->addWidget(password_heading(theme, this, QStringLiteral("Yeni yönetici şifresi")));
  auto* form = new QFormLayout();
  form->setHorizontalSpacing(theme.space(Space::md));
  first_ = password_field(this);
  second_ = password_field(this);
  form->addRow(QStringLiteral("Yeni şifre"), first_);
  form->addRow(QStringLiteral("Tekrar"), second_);
  col->addLayout(form);
  cancel_ = secondary_button(this, QStringLiteral("✕  Vazgeç"), [this] { reject(); });
  save_ = primary_button(this, QStringLiteral("💾  Kaydet"), [this] { save(); });
  error_ = add_error_and_buttons(theme, col, cancel_, save_);
  // Comes after all widgets are in the layout, because it measures the space they need.
  fix_small_window(theme, this, 420, 260);
  first_->setFocus();
}

void NewPasswordDialog::save() {
  const std::optional<QString> refusal = save_fn_(first_->text(), second_->text());
  if (!refusal) {
    accept();
    return;
  }
  // Both entries are kept after a refusal; the first is selected so that typing replaces it.
  error_->setText(*refusal);
  first_->setFocus();
  first_->selectAll();
}

}  // namespace qorvel::ui

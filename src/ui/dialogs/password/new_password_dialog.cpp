#include "ui/dialogs/password/new_password_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/password/password_parts.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

NewPasswordDialog::NewPasswordDialog(const Theme& theme, QWidget* parent, Save store)
    : QDialog(parent), save_fn_(std::move(store)) {
  setWindowTitle(QStringLiteral("Yönetici şifresini değiştir"));
  setModal(true);
  auto* col = new QVBoxLayout(this);
  const int pad = theme.space(Space::page_x);
  col->setContentsMargins(pad, pad, pad, pad);
  col->setSpacing(theme.space(Space::sm));
  col->addWidget(password_heading(theme, this, QStringLiteral("Yeni yönetici şifresi")));
  auto* form = new QFormLayout();
  form->setHorizontalSpacing(theme.space(Space::md));
  first_ = password_field(this);
  second_ = password_field(this);
  form->addRow(QStringLiteral("Yeni şifre"), first_);
  form->addRow(QStringLiteral("Tekrar"), second_);
  col->addLayout(form);
  error_ = password_error_line(theme, this);
  col->addWidget(error_);
  col->addStretch(1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  cancel_ = secondary_button(this, QStringLiteral("✕  Vazgeç"), [this] { reject(); });
  save_ = primary_button(this, QStringLiteral("💾  Kaydet"), [this] { save(); });
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  col->addLayout(buttons);
  make_return_confirm(save_, cancel_);
  fix_small_window(theme, this, 420, 260);
  first_->setFocus();
}

void NewPasswordDialog::save() {
  const std::optional<QString> refusal = save_fn_(first_->text(), second_->text());
  if (!refusal) {
    accept();
    return;
  }
  error_->setText(*refusal);
  first_->setFocus();
  first_->selectAll();
}

}  // namespace qorvel::ui

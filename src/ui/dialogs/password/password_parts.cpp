#include "ui/dialogs/password/password_parts.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

QLabel* password_heading(const Theme& theme, QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  QFont f = theme.ft(Type::title);
  f.setBold(true);
  l->setFont(f);
  set_label_color(l, Color::text);
  return l;
}

QLineEdit* password_field(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setEchoMode(QLineEdit::Password);
  e->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));  // "•"
  return e;
}

QLabel* password_error_line(const Theme& theme, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setFont(theme.ft(Type::body));
  set_label_color(l, Color::danger);
  return l;
}

void make_return_confirm(QPushButton* confirm, QPushButton* other) {
  other->setAutoDefault(false);
  confirm->setAutoDefault(false);
  confirm->setDefault(true);
}

void fix_small_window(const Theme& theme, QDialog* window, int width, int height) {
  const QSize need = window->layout() ? window->layout()->minimumSize() : QSize();
  const int w = std::max(width, need.width());
  const int h = std::max(height, need.height());
  center_window(theme, window, w, h, w, h);
  window->setFixedSize(window->size());
}

}  // namespace qorvel::ui

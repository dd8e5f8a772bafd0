/*
 * Supplies the shared pieces from which the small password windows are put together. A window
 * starts with small_window_column, adds its own widgets, then the error line and buttons, and
 * calls fix_small_window last, because the fixed size is derived from the finished layout.
 */
#include "ui/dialogs/password/password_parts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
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
  // The echo mode does the masking; the style sheet below only picks the character drawn.
  e->setEchoMode(QLineEdit::Password);
  e->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));  // "•"
  return e;
}

QVBoxLayout* small_window_column(const Theme& theme, QDialog* window) {
  auto* col = new QVBoxLayout(window);
  const int pad = theme.space(Space::page_x);
  col->setContentsMargins(pad, pad, pad, pad);
  col->setSpacing(theme.space(Space::sm));
  return col;
}

QLabel* add_error_and_buttons(const Theme& theme, QVBoxLayout* column, QPushButton* cancel,
                              QPushButton* confirm) {
  // parentWidget() finds the window only if the column is already installed on it, as
  // small_window_column does.
  auto* error = new QLabel(column->parentWidget());
  error->setFont(theme.ft(Type::body));
  set_label_color(error, Color::danger);
  column->addWidget(error);
  column->addStretch(1);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(cancel);
  row->addWidget(confirm);
  column->addLayout(row);
  // With auto-default off, moving the focus to the cancel button does not make it the default, so
  // Return still goes to `confirm`.
  cancel->setAutoDefault(false);
  confirm->setAutoDefault(false);
  confirm->setDefault(true);
  return error;
}

void fix_small_window(const Theme& theme, QDialog* window, int width, int height) {
  // Without a layout the empty QSize is -1 by -1, so the requested size wins below. With one, a
  // requested width of 420 and a needed width of 450 give 450.
  const QSize need = window->layout() ? window->layout()->minimumSize() : QSize();
  const int w = std::max(width, need.width());
  const int h = std::max(height, need.height());
  center_window(theme, window, w, h, w, h);
  window->setFixedSize(window->size());
}

}  // namespace qorvel::ui

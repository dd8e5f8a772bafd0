/*
 * Builds and shows a non-modal window with a red heading and a read-only, word-wrapped text that
 * takes all the spare height, then returns without waiting for the user.
 */
#include "ui/transfer/result_window.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

QWidget* open_result_window(const Theme& theme, QWidget* owner, const QString& title,
                            const QString& message) {
  auto* win = new QDialog(owner);
  // Closing the window deletes it, by "Kapat" or by the title bar. The returned pointer is not
  // owned by the caller and dangles from then on, unless it is held in a QPointer.
  win->setAttribute(Qt::WA_DeleteOnClose);
  win->setWindowTitle(title);
  win->setModal(false);
  auto* col = new QVBoxLayout(win);
  const int px = theme.space(Space::page_x);
  const int py = theme.space(Space::page_y);
  col->setContentsMargins(px, py, px, py);
  col->setSpacing(theme.space(Space::sm));
  auto* heading = new QLabel(title, win);
  heading->setFont(theme.ft(Type::body_bold));
  set_label_color(heading, Color::danger);
  auto* text = new QPlainTextEdit(win);
  style_text_widget(theme, text, true, false);
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text->document()->setDocumentMargin(12);
  set_text_widget_text(text, message);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("Kapat"), win);
  set_button_variant(close, "primary");
  QObject::connect(close, &QPushButton::clicked, win, &QDialog::close);
  row->addWidget(close);
  col->addWidget(heading);
  col->addWidget(text, 1);
  col->addLayout(row);
  win->resize(680, 460);
  win->show();
  return win;
}

}  // namespace qorvel::ui

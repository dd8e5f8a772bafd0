/*
 * Shows the release notes for the running version in a scrolling text field, above buttons for the
 * website, the latest setup and closing. The notes and version come from config, and both web
 * buttons go through the opener passed in.
 */
#include "ui/dialogs/release_notes_dialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/release_notes.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

ReleaseNotesDialog::ReleaseNotesDialog(const Theme& theme, UrlOpener opener, QWidget* parent)
    : QDialog(parent) {
  const QString version = QString::fromStdString(config::current_version());
  auto* col = header_window_column(theme, this, QStringLiteral("Qorvel — Sürüm notları (v%1)").arg(version),
                                   QStringLiteral("Sürüm notları"), QStringLiteral("Qorvel v%1").arg(version));

  auto* page = new QVBoxLayout();
  const int px = theme.space(Space::page_x);
  const int py = theme.space(Space::page_y);
  page->setContentsMargins(px, py, px, py);
  page->setSpacing(theme.space(Space::sm));
  text_ = new QPlainTextEdit(this);
  style_text_widget(theme, text_, true, false);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A widget holds one style sheet, so this replaces one set on it earlier, and a later
  // setStyleSheet call would drop the border. The colour is written in as text and stays as it was
  // when the window was built.
  text_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; }")
                           .arg(color_hex(Color::border)));
  set_text_widget_text(text_, QString::fromStdString(config::notes_as_text()));
  // Keeps room for six lines when the window is made smaller; the stretch factor below gives the
  // text field the spare height.
  text_->setMinimumHeight(text_lines_height(text_, 6));
  page->addWidget(text_, 1);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(theme.space(Space::sm));
  // The opener is copied into each handler because the constructor's parameter is gone by the time
  // a button is clicked. The address is looked up on the click, not while the window is built.
  website_ = secondary_button(this, QStringLiteral("Web sitesi"),
                              [opener] { open_url(opener, website_home_url()); });
  latest_ = secondary_button(this, QStringLiteral("Son sürüm"),
                             [opener] { open_url(opener, latest_setup_url()); });
  ok_ = primary_button(this, QStringLiteral("Tamam"), [this] { accept(); });
  // Makes Tamam the button that Return presses at first, so a stray Return closes the notes
  // instead of opening a web page.
  ok_->setDefault(true);
  buttons->addWidget(website_);
  buttons->addWidget(latest_);
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  page->addLayout(buttons);
  col->addLayout(page, 1);

  center_window(theme, this, 520, 480, 440, 360);
}

}  // namespace qorvel::ui

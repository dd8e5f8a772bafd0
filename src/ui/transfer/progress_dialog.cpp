/*
 * Modal progress window for a run that works on the UI thread. The constructor shows it at once,
 * and update() sets the bar, text and counter, then pumps the event queue so that they are painted
 * while the caller's loop holds the thread. Once offer_stop() has shown the button, a click only
 * sets stop_requested_; the caller has to poll it and end its own loop. The window refuses to
 * close until close_run() sets closing_.
 */
#include "ui/transfer/progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

// total_ is at least 1, since a QProgressBar with the range 0 to 0 shows a busy animation instead
// of progress.
ProgressDialog::ProgressDialog(const Theme& theme, QWidget* parent, const QString& title, int total)
    : QDialog(parent), total_(std::max(1, total)) {
  setWindowTitle(title);
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* col = new QVBoxLayout(this);
  const int px = theme.space(Space::page_x);
  const int py = theme.space(Space::page_y);
  col->setContentsMargins(px, py, px, py);
  col->setSpacing(theme.space(Space::sm));
  message_ = new QLabel(QStringLiteral("Hazırlanıyor…"), this);
  message_->setFont(theme.ft(Type::body));
  bar_ = new QProgressBar(this);
  bar_->setRange(0, total_);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  counter_ = new QLabel(QStringLiteral("0 / %1").arg(total_), this);
  counter_->setFont(theme.ft(Type::caption));
  counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  set_label_color(counter_, Color::text_muted);
  stop_ = secondary_button(this, QStringLiteral("Durdur"), [this] {
    stop_requested_ = true;
    stop_->setEnabled(false);
    stop_->setText(QStringLiteral("Durduruluyor…"));
    stop_->setToolTip(QStringLiteral("Sürmekte olan kayıt tamamlanınca durur."));
  });
  stop_->setToolTip(QStringLiteral("Sürmekte olan kayıt tamamlanır, sonrakiler başlatılmaz."));
  stop_->hide();
  auto* foot = new QHBoxLayout;
  foot->addWidget(stop_);
  foot->addStretch(1);
  foot->addWidget(counter_);
  col->addWidget(message_);
  col->addWidget(bar_);
  col->addLayout(foot);
  center_window(theme, this, 420, 140, 400, 140);
  setFixedSize(size());
  show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// QProgressBar ignores a value outside its range, hence the clamp: 7 of 5 puts the bar at 5 rather
// than leaving it where it was.
void ProgressDialog::update(int current, const QString& message) {
  bar_->setValue(std::clamp(current, 0, total_));
  message_->setText(message);
  counter_->setText(QStringLiteral("%1 / %2").arg(current).arg(total_));
  let_events_through();
}

// May be called before each poll: after the first time it returns at once.
void ProgressDialog::offer_stop() {
  if (stop_->isVisible() || closing_) return;
  stop_->show();
  // The button's row is taller than the counter alone: the window grows to hold it.
  layout()->activate();
  // setFixedSize() in the constructor stops the layout from growing the window, so the new height
  // is set by hand; max() keeps it from shrinking.
  setFixedSize(width(), std::max(height(), layout()->totalSizeHint().height()));
  stop_->setFocus();
  let_events_through();
}

void ProgressDialog::let_events_through() {
  // Without "Durdur" no input may reach anything; with it, the window is
  // modal, so only its own button can take a click or a key.
  QCoreApplication::processEvents(stop_->isVisible() ? QEventLoop::AllEvents
                                                     : QEventLoop::ExcludeUserInputEvents);
}

// deleteLater() leaves the object alive until the event loop deletes it, so callers further up the
// stack can still return through it.
void ProgressDialog::close_run() {
  closing_ = true;
  hide();
  deleteLater();
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
  } else {
    event->ignore();
  }
}

QString ProgressDialog::message_text() const { return message_->text(); }
QString ProgressDialog::counter_text() const { return counter_->text(); }
int ProgressDialog::value() const { return bar_->value(); }

}  // namespace qorvel::ui

/*
 * Paints a label's text shortened to fit and offers the whole text on hover. Painting and tool tip
 * both measure text() against contentsRect(), so they agree on when the line is cut. With word
 * wrap on, size hint and painting are left to QLabel.
 */
#include "ui/theme/eliding_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace qorvel::ui {

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setProperty("elides", true);
  // The Ignored policy lets a layout make the label narrower than its text.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidingLabel::minimumSizeHint() const {
  if (wordWrap()) return QLabel::minimumSizeHint();
  const QSize full = QLabel::minimumSizeHint();
  return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, full.height()};
}

bool ElidingLabel::is_cut() const {
  if (wordWrap()) return false;
  return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidingLabel::paintEvent(QPaintEvent* event) {
  if (wordWrap()) {  // wrapped lines need no "…"
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRect rect = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, rect.width());
  style()->drawItemText(&painter, rect, static_cast<int>(alignment()), palette(), isEnabled(),
                        shown, foregroundRole());
}

bool ElidingLabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (is_cut()) {
      QToolTip::showText(help->globalPos(), text(), this);
    } else {
      // Clears a tip that is still open from before the label had room.
      QToolTip::hideText();
    }
    return true;
  }
  return QLabel::event(event);
}

}  // namespace qorvel::ui

#pragma once
// A one-line label that ends its text with "…" when it is narrower than the
// text, and shows the full text as a tool tip. text() stays the full text.
// With word wrap on it is a plain wrapping label.
#include <QLabel>

namespace qorvel::ui {

class ElidingLabel : public QLabel {
 public:
  explicit ElidingLabel(const QString& text, QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  // True when the full text does not fit the label's current width.
  bool is_cut() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace qorvel::ui

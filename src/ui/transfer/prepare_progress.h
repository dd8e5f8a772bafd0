#pragma once
// The progress window while a transfer's preview is prepared (records read
// again, drafts checked), so a long list shows its count instead of a frozen
// window. No window when there is nothing long to do.
#include <QElapsedTimer>
#include <QString>

class QWidget;

namespace qorvel::ui {

class ProgressDialog;
class Theme;

class PrepareProgress {
 public:
  // `steps` 0: no window.
  PrepareProgress(const Theme& theme, QWidget* parent, int steps);
  ~PrepareProgress();
  PrepareProgress(const PrepareProgress&) = delete;
  PrepareProgress& operator=(const PrepareProgress&) = delete;

  // One more step done, `text` naming the next. The window is redrawn at
  // most every few dozen milliseconds: a redraw per step of a long list cost
  // more than the steps themselves.
  void step(const QString& text);
  bool shown() const { return dialog_ != nullptr; }

 private:
  ProgressDialog* dialog_ = nullptr;
  int done_ = 0;
  QElapsedTimer shown_;
};

}  // namespace qorvel::ui

/*
 * Counts preparation steps and shows them in a progress window that exists only when there are
 * steps; destruction closes it.
 */
#include "ui/transfer/prepare_progress.h"

#include "ui/transfer/progress_dialog.h"

namespace qorvel::ui {

PrepareProgress::PrepareProgress(const Theme& theme, QWidget* parent, int steps) {
  if (steps > 0) dialog_ = new ProgressDialog(theme, parent, QStringLiteral("Fatura taslağı hazırlanıyor"), steps);
}

PrepareProgress::~PrepareProgress() {
  if (dialog_) dialog_->close_run();
}

void PrepareProgress::step(const QString& text) {
  if (!dialog_) return;
  constexpr qint64 kRedrawMs = 40;
  const int done = done_++;
  // done_ has already advanced, so a skipped redraw loses no count.
  if (shown_.isValid() && shown_.elapsed() < kRedrawMs) return;
  dialog_->update(done, text);
  shown_.start();
}

}  // namespace qorvel::ui

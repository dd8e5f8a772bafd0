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
  dialog_->update(done_++, text);
}

}  // namespace qorvel::ui

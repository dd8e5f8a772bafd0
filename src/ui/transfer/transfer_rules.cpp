#include "ui/transfer/transfer_rules.h"

#include "util/text.h"

namespace qorvel::ui {

Tone batch_tone(const BatchTally& t) {
  // A stop leaves records unstarted: never the tone of a finished run.
  if (t.ok == 0) return t.errors.empty() && t.stopped > 0 ? Tone::warning : Tone::error;
  return t.errors.empty() && t.stopped == 0 ? Tone::success : Tone::warning;
}

std::string summary_status_line(const std::string& summary) {
  return status_text_cut(util::replace_all(summary, "\n", " · "));
}

bool needs_result_window(const std::string& message, bool has_errors) {
  return has_errors && util::utf8_length(message) >= 420;
}

}  // namespace qorvel::ui

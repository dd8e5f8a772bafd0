/*
 * Formats output for scripts and draws the progress bar, which stays silent when standard error is
 * no terminal.
 */
#include "cli/output.h"

#include <unistd.h>

#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::cli {

void print_json(std::ostream& out, const Json& j) {
  // Invalid UTF-8 is replaced; the default handler would throw.
  out << j.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

std::string csv_field(const std::string& text) {
  // Plain text passes unchanged; a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  return "\"" + util::replace_all(text, "\"", "\"\"") + "\"";
}

double money_value(double v) { return util::round_to(v, 2); }

TerminalProgress::TerminalProgress(std::ostream& err) : err_(err), tty_(::isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress() { close(); }

void TerminalProgress::open(const std::string& title, int steps) {
  steps_ = steps;
  if (tty_) err_ << title << "\n";
}

void TerminalProgress::update(int done, const std::string& text) {
  if (!tty_ || steps_ <= 0) return;
  constexpr int kWidth = 30;
  // Step 7 of 20 fills 7 * 30 / 20 = 10 cells; past the end the bar stays full.
  const int filled = done >= steps_ ? kWidth : done * kWidth / steps_;
  err_ << "\r\x1b[2K[" << std::string(static_cast<size_t>(filled), '#')
       << std::string(static_cast<size_t>(kWidth - filled), '.') << "] " << done << "/" << steps_ << " "
       << util::utf8_left(text, 60) << std::flush;
  drawn_ = true;
}

void TerminalProgress::close() {
  // Only a drawn bar needs its line ended, so a second close(), as from the destructor, writes
  // nothing.
  if (drawn_) err_ << "\n" << std::flush;
  drawn_ = false;
}

}  // namespace qorvel::cli

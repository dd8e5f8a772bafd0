#pragma once
// How the command writes: JSON for scripts, CSV fields, and a progress bar on
// standard error that only a terminal gets.
#include <ostream>
#include <string>

#include "util/json_file.h"

namespace qorvel::cli {

using util::Json;

// Two-space indentation, non-ASCII characters as themselves, a final line break.
void print_json(std::ostream& out, const Json& j);

// One CSV field: quoted when it holds a separator, a quote or a line break.
std::string csv_field(const std::string& text);

// Money rounded to two decimals the program's way, as a JSON number.
double money_value(double v);

// A one-line bar redrawn in place; silent unless standard error is a terminal.
class TerminalProgress {
 public:
  explicit TerminalProgress(std::ostream& err);
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void open(const std::string& title, int steps);
  void update(int done, const std::string& text);
  void close();

 private:
  std::ostream& err_;
  bool tty_ = false;
  bool drawn_ = false;
  int steps_ = 0;
};

}  // namespace qorvel::cli

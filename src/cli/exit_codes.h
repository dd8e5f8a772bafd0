#pragma once
// What `qorvel-cli` tells a scheduler by its exit code, and the error that
// ends a subcommand with one.
#include <stdexcept>
#include <string>

namespace qorvel::cli {

enum ExitCode : int {
  kDone = 0,         // everything asked for was done
  kRefused = 1,      // some records were refused or failed
  kUsage = 2,        // bad arguments or settings
  kUnreachable = 3,  // the database cannot be reached
  kStopped = 4,      // stopped by SIGINT or SIGTERM
};

// Ends a subcommand: `what()` goes to standard error, `code` is the exit code.
class CliError : public std::runtime_error {
 public:
  CliError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace qorvel::cli

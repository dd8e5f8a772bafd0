#pragma once
// The command line as a function: global options, the subcommand and its
// help, and every error turned into its exit code.
#include <ostream>
#include <string>
#include <vector>

#include "cli/stop_signals.h"

namespace qorvel::cli {

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, StopSignals& stops);

}  // namespace qorvel::cli

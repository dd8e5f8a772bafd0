// qorvel-cli: the store's transfers from a terminal or a scheduler.
#include <iostream>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "cli/stop_signals.h"

int main(int argc, char** argv) {
  // Before any other thread: the signals are blocked in all of them.
  qorvel::cli::StopSignals stops;
  const std::vector<std::string> args(argv + 1, argv + argc);
  return qorvel::cli::run_cli(args, std::cout, std::cerr, stops);
}

#pragma once
// The subcommands of `qorvel-cli`. A new one is one file that defines its
// maker, plus its line in subcommands() (subcommands.cpp).
#include <string>
#include <vector>

#include "cli/context.h"

namespace qorvel::cli {

struct Subcommand {
  std::string name;
  std::string summary;  // one line of the overview
  std::string help;     // the whole --help text, with an example
  int (*run)(Context& ctx, const std::vector<std::string>& args) = nullptr;
};

Subcommand liste_command();
Subcommand aktar_command();
Subcommand dogrula_command();
Subcommand kontrol_command();
Subcommand gunsonu_command();

// In the order the overview lists them.
std::vector<Subcommand> subcommands();

// The overview of `qorvel-cli --help`.
std::string overview_help();

}  // namespace qorvel::cli

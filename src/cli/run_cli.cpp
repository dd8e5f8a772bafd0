/*
 * Takes a command line to its exit code. The settings path is pulled out first, wherever it
 * stands, then the first remaining word selects help, the version or a subcommand, which runs with
 * a Context built for it. Errors travel as exceptions up to run_cli(), the one place that turns
 * them into a message and a code.
 */
#include "cli/run_cli.h"

#include <algorithm>
#include <filesystem>

#include "cli/subcommand.h"
#include "config/release_notes.h"

namespace qorvel::cli {

namespace {

bool is_help(const std::string& a) { return a == "--help" || a == "-h"; }

// Takes "--ayarlar PATH" (or "--ayarlar=PATH") out of the arguments.
std::optional<std::string> take_settings_path(std::vector<std::string>& args) {
  std::optional<std::string> path;
  // The index moves only when nothing was erased, because an erase brings the next argument to the
  // same position. If the option is repeated, the last path counts.
  for (size_t i = 0; i < args.size();) {
    if (args[i] == "--ayarlar") {
      if (i + 1 >= args.size()) throw CliError(kUsage, "--ayarlar bir dosya yolu ister.");
      path = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    } else if (args[i].rfind("--ayarlar=", 0) == 0) {
      // 10 is the length of "--ayarlar=".
      path = args[i].substr(10);
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return path;
}

// The configuration's surroundings, with the named settings file first.
config::ConfigEnv config_env(const std::optional<std::string>& settings) {
  config::ConfigEnv env = config::ConfigEnv::system();
  if (!settings) return env;
  std::error_code ec;
  // A relative path is resolved against the current directory, so the override stays valid on its
  // own.
  const std::filesystem::path p = std::filesystem::absolute(*settings, ec);
  if (ec || !std::filesystem::is_regular_file(p, ec)) throw CliError(kUsage, "Ayar dosyası bulunamadı: " + *settings);
  // The override is the first place the settings are looked for, and with it
  // nothing is seeded into the per-user folder.
  env.development = true;
  env.settings_override = p.string();
  return env;
}

int dispatch(std::vector<std::string> args, std::ostream& out, std::ostream& err, StopSignals& stops) {
  const std::optional<std::string> settings = take_settings_path(args);
  if (args.empty()) {
    err << overview_help();
    return kUsage;
  }
  if (is_help(args.front())) {
    out << overview_help();
    return kDone;
  }
  if (args.front() == "--version") {
    out << "qorvel-cli " << config::current_version() << "\n";
    return kDone;
  }
  const auto all = subcommands();
  const auto it = std::find_if(all.begin(), all.end(), [&](const Subcommand& c) { return c.name == args.front(); });
  if (it == all.end()) throw CliError(kUsage, "Bilinmeyen komut: " + args.front() + " (qorvel-cli --help)");
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // Help is answered before the Context is built, so it works even when the named settings file
  // does not exist.
  if (std::any_of(rest.begin(), rest.end(), is_help)) {
    out << it->help;
    return kDone;
  }
  Context ctx{out, err, config_env(settings), stops};
  return it->run(ctx, rest);
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, StopSignals& stops) {
  try {
    return dispatch(args, out, err, stops);
  } catch (const CliError& e) {
    // Output already written is pushed out before the error message follows.
    out.flush();
    err << "qorvel-cli: " << e.what() << "\n";
    return e.code();
  } catch (const std::exception& e) {
    out.flush();
    err << "qorvel-cli: beklenmeyen hata: " << e.what() << "\n";
    return kRefused;
  }
}

}  // namespace qorvel::cli

#pragma once
// What every subcommand works with: its streams, the configuration's
// surroundings (with the settings file the user named) and the stop signals;
// and the steps they share: reading the settings, reaching the databases.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "archive/record_folders.h"
#include "cli/exit_codes.h"
#include "cli/stop_signals.h"
#include "config/config_env.h"
#include "config/db_settings.h"
#include "db/bekleme.h"
#include "db/erp_client.h"

namespace qorvel::cli {

struct Context {
  std::ostream& out;
  std::ostream& err;
  config::ConfigEnv env;
  StopSignals& stops;
  archive::RecordFolders folders = archive::RecordFolders::standard();
};

struct Settings {
  config::AppConfig cfg;
  config::DbSettingsFile dbf;
};

// The settings pair as the window reads it. A missing or unreadable file, or
// one without a pending-list source, is a usage error.
Settings load_settings(const Context& ctx);

// Runs `step`; an error from it means the database cannot be reached.
template <class Step>
auto reach(const std::string& what, Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const CliError&) {
    throw;
  } catch (const std::exception& e) {
    throw CliError(kUnreachable, what + ": " + e.what());
  }
}

// The pending-list client of the settings; incomplete settings are a usage
// error. Nothing is connected yet.
std::unique_ptr<db::BeklemeClient> bekleme_client(const Settings& s);
// The ERP client of the settings, on the same terms.
std::unique_ptr<db::ErpClient> erp_client(const Settings& s);

}  // namespace qorvel::cli

#pragma once
// What the main window takes from its surroundings. The program uses the
// defaults; tests replace them (temporary settings folder, scripted boxes,
// a fixed screen, a fake website).
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/config_env.h"
#include "config/db_settings.h"
#include "db/bekleme.h"
#include "db/erp_client.h"
#include "ui/theme/theme_rules.h"

namespace qorvel::ui {

class Prompter;

struct AppDeps {
  config::ConfigEnv env = config::ConfigEnv::system();
  // Message boxes and pickers; null = the real Qt boxes.
  Prompter* prompter = nullptr;
  // Screen size used for scale and placement; absent = the real screen.
  std::optional<Extent> screen;
  // "Qorvel" or "Ormen"; empty = from the executable's name.
  std::string display_name;
  // Version text announced by the website, or absent; runs on a worker thread.
  std::function<std::optional<std::string>()> fetch_remote_version;
  // Opens an address; empty = start_browser, with a box when it fails.
  std::function<void(const QString&)> open_url;
  // Starts the default browser; false when none could be started.
  std::function<bool(const QString&)> start_browser;
  // Pending-list client of the settings pair.
  std::function<std::unique_ptr<db::BeklemeClient>(const config::AppConfig&,
                                                   const config::DbSettingsFile&)>
      bekleme_client;
  // ERP client of the settings pair (stock check of the detail pane).
  std::function<std::unique_ptr<db::ErpClient>(const config::AppConfig&,
                                               const config::DbSettingsFile&)>
      erp_client;
  // Run the first-run check (list load, its boxes and questions) once the
  // window is shown, so start-up boxes stand over it; false: in the constructor.
  bool start_when_shown = false;
  int settings_delay_ms = 400;
  int website_check_delay_ms = 2500;

  // Fills every empty member with the program's real behaviour.
  void fill_defaults();
};

}  // namespace qorvel::ui

#pragma once
// What the settings window takes from its surroundings. The program fills the
// defaults; tests answer the pickers and replace the lookups that need a
// SQL Server.
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "config/config_env.h"
#include "db/probe.h"

class QWidget;

namespace qorvel::ui {

class Prompter;
class Theme;

struct SettingsDeps {
  config::ConfigEnv env = config::ConfigEnv::system();
  Prompter* prompter = nullptr;  // required: every box goes through it
  // "DB kontrol" on the saved settings.
  std::function<db::DbProbeResult()> probe;
  // Local SQL Server names to offer.
  std::function<std::vector<std::string>()> discover_servers;
  // User databases of a server (the login of the section; its database is ignored).
  std::function<std::vector<std::string>(const config::SqlSettings&)> list_databases;
  // Row of the entry taken from a list, or absent.
  // The list starts on `start_row`, the field's current value.
  std::function<std::optional<int>(QWidget*, const QString& title, const QStringList& entries, int start_row)> pick;
  // The recorder filter window: offered names, current text → new text or absent.
  std::function<std::optional<std::string>(QWidget*, const std::vector<std::string>&, const std::string&)>
      ask_kaydeden;
  // Example Firebird folders, existing or not (only existing ones are offered).
  std::vector<std::filesystem::path> example_dirs;
  std::filesystem::path home;

  // Fills every empty member with the program's real behaviour.
  void fill_defaults(const Theme& theme);
};

}  // namespace qorvel::ui

#pragma once
// "db.settings.json": where it lives, how a first copy is seeded, how it is
// read into a DbSettingsFile and merged into AppConfig, and how it is saved.
// Every function takes a ConfigEnv so tests never touch the real user's files.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "config/app_config.h"
#include "config/config_env.h"

namespace qorvel::config {

namespace fs = std::filesystem;

inline constexpr const char* kDbSettingsName = "db.settings.json";

// The parsed settings file.
struct DbSettingsFile {
  fs::path path;  // also when the file does not exist
  bool firebird_enabled = false;
  bool sql_enabled = false;
  bool invoice_enabled = false;
  std::optional<FirebirdSettings> firebird;
  std::optional<SqlSettings> sql;
  std::optional<InvoiceDefaults> invoice;
  // The object as read (passwords in their stored form), or {"error": text}.
  std::optional<Json> raw;
  // The system's error text when the file or its folder exists but cannot be
  // read (as opposed to a missing file or damaged content).
  std::optional<std::string> read_error;

  bool exists() const;
  bool is_temp_bundle() const;
  // "firebird", "sql" or empty: Firebird enabled with a section, then SQL enabled
  // with a section, then the file's "bekleme_source".
  std::string bekleme_source() const;
  // The SQL section when its server or database is filled (used for ERP work
  // whatever the SQL enabled flag says).
  std::optional<SqlSettings> sql_for_erp() const;
  // "Bekleme: …  |  Firebird: …  |  SQL bekleme: …  |  ERP SQL: …  |  Fatura: …"
  std::string summary() const;
};

// True when the path lies in a temporary unpack folder of a one-file package.
bool is_temp_bundle_path(const fs::path& p);

// The one path every reader and writer uses (seeds the per-user file in the
// packaged build).
fs::path resolve_db_settings_path(const ConfigEnv& env = ConfigEnv::system());
inline fs::path db_settings_path(const ConfigEnv& env = ConfigEnv::system()) {
  return resolve_db_settings_path(env);
}
// Packaged build: the per-user path after seeding; absent in a development
// build or without a per-user folder.
std::optional<fs::path> ensure_db_settings_persistent(const ConfigEnv& env = ConfigEnv::system());

// Reads a settings file; never throws (bad content gives raw = {"error": …}).
DbSettingsFile read_db_settings_file(const fs::path& path, const ConfigEnv& env = ConfigEnv::system());
DbSettingsFile load_db_settings_file(const ConfigEnv& env = ConfigEnv::system());
void apply_db_settings(AppConfig& cfg, const DbSettingsFile& dbf);
// Store, then settings file, then merge. Never throws for bad files.
std::pair<AppConfig, DbSettingsFile> load_app_config(const ConfigEnv& env = ConfigEnv::system());

// Arguments of save_db_settings. Sections are objects of keys to merge into
// the stored section; passwords in them may be plain text.
struct DbSettingsSave {
  std::string bekleme_source = "sql";
  std::string bekleme_filter_mode = "sube";  // empty: keep the stored mode
  bool sql_enabled = true;
  std::optional<Json> sql;
  bool firebird_enabled = false;
  std::optional<Json> firebird;
  bool invoice_enabled = true;
  std::optional<Json> invoice;
  std::optional<fs::path> path;  // absent: the resolved path
};

// Writes the file (atomic replace) and returns its path. Keeps the stored keys
// of each section in place, adds new ones after them, protects plain passwords
// and writes exactly the five top-level keys. Throws RuntimeError when the file
// cannot be written, or when a stored file exists but cannot be read (its keys
// would be lost). On a failure the stored file stays as it was.
fs::path save_db_settings(const DbSettingsSave& args, const ConfigEnv& env = ConfigEnv::system());

}  // namespace qorvel::config

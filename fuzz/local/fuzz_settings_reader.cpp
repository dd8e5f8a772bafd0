// The settings file reader and the store reader on any bytes: never an
// exception or a crash; a damaged file gives the error entry and no source;
// a readable one saves and reads back without an error.
#include <cstdint>
#include <string_view>

#include "config/db_settings.h"
#include "config/store.h"
#include "fuzz_files.h"

using namespace qorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_json_reader(bytes);
  static config::ConfigEnv env = [] {
    config::ConfigEnv e;
    e.app_data = fuzz_dir() / "appdata";
    e.machine = {"host", "HOST", "user"};
    return e;
  }();
  const auto file = env.user_settings_file();
  util::atomic_write(file, bytes);
  config::DbSettingsFile f = config::read_db_settings_file(file, env);
  FUZZ_CHECK(f.raw.has_value());
  (void)f.summary();
  if (f.raw->contains("error") && !f.firebird && !f.sql && !f.invoice)
    FUZZ_CHECK(!f.firebird_enabled && !f.sql_enabled && !f.invoice_enabled && f.bekleme_source().empty());
  if (f.invoice) {
    config::DbSettingsSave args;
    args.path = file;
    config::save_db_settings(args, env);
    config::DbSettingsFile again = config::read_db_settings_file(file, env);
    FUZZ_CHECK(again.invoice && again.sql_enabled && !again.read_error);
  }
  util::atomic_write(config::config_path(env), bytes);
  (void)config::load_config(env).admin_verify("x");
  return 0;
}

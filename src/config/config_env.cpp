/*
 * Collects what the platform layer reports about folders, build kind and user into one ConfigEnv
 * value.
 */
#include "config/config_env.h"

#include "platform/platform.h"

namespace qorvel::config {

MachineIdentity MachineIdentity::current() {
  return {platform::host_name(), platform::computer_name(), platform::user_name()};
}

ConfigEnv ConfigEnv::system() {
  ConfigEnv e;
  e.app_data = platform::app_data_dir();
  e.development = platform::is_development_build();
  e.project_root = platform::project_root();
  e.executable_dir = platform::executable_dir();
  e.resource_dir = platform::resource_dir();
  std::error_code ec;
  // The error_code form does not throw; if the working folder is gone, the path is left empty.
  e.current_dir = fs::current_path(ec);
  if (auto v = platform::env("QORVEL_DB_SETTINGS")) e.settings_override = *v;
  e.machine = MachineIdentity::current();
  return e;
}

// Without the check, an empty root would give the relative path "Qorvel", which lands in the
// working folder.
fs::path ConfigEnv::app_folder() const { return app_data.empty() ? fs::path() : app_data / "Qorvel"; }

fs::path ConfigEnv::user_settings_file() const {
  return app_data.empty() ? fs::path() : app_folder() / "db.settings.json";
}

}  // namespace qorvel::config

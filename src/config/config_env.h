#pragma once
// Where the configuration lives and whose it is. ConfigEnv::system() reads the
// running program's surroundings; tests build one over a temporary folder.
#include <filesystem>
#include <optional>
#include <string>

namespace qorvel::config {

namespace fs = std::filesystem;

// The identity the store key is built from; a protected value made under one
// identity cannot be read under another.
struct MachineIdentity {
  std::string network_name;   // the machine's host name
  std::string computer_name;  // COMPUTERNAME (or the host name)
  std::string user_name;      // USERNAME (or the login name)

  static MachineIdentity current();
};

struct ConfigEnv {
  fs::path app_data;        // per-user application-data root; empty = none
  bool development = false;  // run from a build tree of the source checkout
  fs::path project_root;    // source tree (development build)
  fs::path executable_dir;
  fs::path resource_dir;    // shipped resources
  fs::path current_dir;
  std::optional<std::string> settings_override;  // QORVEL_DB_SETTINGS
  MachineIdentity machine;

  static ConfigEnv system();

  // "Qorvel" in the application-data root; empty when there is none.
  fs::path app_folder() const;
  // The per-user settings file; empty when there is no application-data root.
  fs::path user_settings_file() const;
};

}  // namespace qorvel::config

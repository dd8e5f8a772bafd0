/*
 * Builds a ConfigEnv whose paths all lie below one randomly named folder, so tests touch no real
 * settings and do not disturb each other. Tests change env freely; the destructor removes the
 * whole folder.
 */
#pragma once
// A throw-away configuration environment under a fresh temporary folder.
#include <filesystem>
#include <random>
#include <string>

#include "config/config_env.h"
#include "util/files.h"

namespace qorvel::test {

namespace fs = std::filesystem;

class TempEnv {
 public:
  TempEnv() {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("qorvel_cfg_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
    env.app_data = root_ / "appdata";
    env.development = false;
    env.executable_dir = root_ / "install";
    env.resource_dir = env.executable_dir;
    env.current_dir = root_ / "cwd";
    env.project_root = root_ / "project";
    env.machine = {"host-a", "HOST-A", "kasiyer"};
    // app_data is left out on purpose of this list, so code under test starts without a per-user
    // folder.
    for (const auto& d : {env.executable_dir, env.current_dir, env.project_root}) fs::create_directories(d);
  }
  ~TempEnv() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // A copy would delete the same folder a second time, while the other object still uses it.
  TempEnv(const TempEnv&) = delete;
  TempEnv& operator=(const TempEnv&) = delete;

  const fs::path& root() const { return root_; }
  fs::path user_file() const { return env.user_settings_file(); }
  void write(const fs::path& p, const std::string& text) const { util::write_file(p, text); }
  // A missing file gives a marker text, so a comparison fails visibly instead of throwing.
  std::string read(const fs::path& p) const { return util::read_file(p).value_or("<missing>"); }

  config::ConfigEnv env;

 private:
  fs::path root_;
};

}  // namespace qorvel::test

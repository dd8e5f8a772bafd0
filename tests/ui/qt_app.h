#pragma once
// One QApplication for the whole test binary, and a temporary settings world.
#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <ostream>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "config/config_env.h"
#include "ui/main/app_deps.h"
#include "util/files.h"

namespace qorvel::test {

inline QApplication& qt_app() {
  static int argc = 1;
  static char name[] = "test_ui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);  // lives for the whole run
  return *app;
}

// Processes events until `done` holds or the event loop has run dry for long.
inline bool wait_until(const std::function<bool()>& done, int max_ms = 5000) {
  QElapsedTimer t;
  t.start();
  // Sleeps between events instead of spinning, which would take a core from
  // the worker threads being waited for; the tick wakes it to look again.
  QTimer tick;
  tick.start(5);
  while (!done()) {
    if (t.elapsed() > max_ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// A packaged-build environment whose per-user folder is a fresh temporary one.
class TempSettings {
 public:
  TempSettings() {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() /
            ("qorvel_ui_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(root_);
    env.app_data = root_ / "appdata";
    env.development = false;
    env.executable_dir = root_ / "install";
    env.resource_dir = env.executable_dir;
    env.current_dir = root_ / "cwd";
    env.project_root = root_ / "install";
    env.machine = {"host-a", "HOST-A", "kasiyer"};
    std::filesystem::create_directories(env.executable_dir);
    std::filesystem::create_directories(env.current_dir);
  }
  ~TempSettings() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempSettings(const TempSettings&) = delete;
  TempSettings& operator=(const TempSettings&) = delete;

  std::filesystem::path settings_file() const { return env.user_settings_file(); }
  void write_settings(const std::string& json) const {
    std::filesystem::create_directories(settings_file().parent_path());
    util::write_file(settings_file(), json);
  }

  config::ConfigEnv env;

 private:
  std::filesystem::path root_;
};

// Main-window collaborators of a test: the given world, prompter and screen;
// no settings window of its own accord and no website traffic.
inline ui::AppDeps quiet_app_deps(const TempSettings& settings, ui::Prompter& prompter,
                                  ui::Extent screen) {
  ui::AppDeps d;
  d.env = settings.env;
  d.prompter = &prompter;
  d.screen = screen;
  d.display_name = "Qorvel";
  d.settings_delay_ms = 3600 * 1000;
  d.website_check_delay_ms = 3600 * 1000;
  d.fetch_remote_version = [] { return std::optional<std::string>(); };
  d.open_url = [](const QString&) {};
  return d;
}

}  // namespace qorvel::test

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

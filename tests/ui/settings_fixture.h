#pragma once
// The settings window under test: a temporary settings world, scripted boxes
// and pickers, the sample store, and loopback ports that refuse or never answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <deque>
#include <memory>

#include "qt_app.h"
#include "sample_store.h"
#include "ui/dialogs/settings/settings_dialog.h"
#include "ui/prompt/scripted_prompter.h"
#include "util/errors.h"
#include "util/json_file.h"

namespace qorvel::test {

// A loopback TCP port: listening but never answering (`silent`), or closed.
class LoopbackPort {
 public:
  explicit LoopbackPort(bool silent) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (silent) {
      ::listen(fd_, 16);  // connections wait in the backlog; nobody ever answers
    } else {
      ::close(fd_);  // nothing listens: connecting is refused at once
      fd_ = -1;
    }
  }
  ~LoopbackPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class SettingsFixture {
 public:
  struct Pick {
    QString title;
    QStringList entries;
  };

  // The window over the settings world, answering pickers from `pick_answers`.
  std::unique_ptr<ui::SettingsDialog> open_dialog(ui::Extent screen = {1920, 1080}) {
    theme = ui::apply_theme(nullptr, screen);  // the program's look for this screen
    return std::make_unique<ui::SettingsDialog>(theme, deps(), [this](config::AppConfig, config::DbSettingsFile dbf) {
      saved.push_back(std::move(dbf));
    });
  }

  ui::SettingsDeps deps() {
    ui::SettingsDeps d;
    d.env = world.env;
    d.prompter = &prompter;
    d.probe = [this] {
      ++probes;
      db::ProbeContext ctx;
      ctx.env = world.env;
      return db::probe_database(ctx);
    };
    d.discover_servers = [this] { return servers; };
    d.list_databases = [this](const config::SqlSettings& login) {
      database_logins.push_back(login);
      if (!databases) throw RuntimeError("Login failed for user 'sa'.");
      return *databases;
    };
    d.pick = [this](QWidget*, const QString& title, const QStringList& entries, int start) -> std::optional<int> {
      picks.push_back({title, entries});
      pick_starts.push_back(start);
      if (pick_answers.empty()) return std::nullopt;
      const auto answer = pick_answers.front();
      pick_answers.pop_front();
      return answer;
    };
    d.ask_kaydeden = [this](QWidget*, const std::vector<std::string>& names, const std::string& current) {
      kaydeden_offers.push_back({names, current});
      return kaydeden_answer;
    };
    d.example_dirs = example_dirs;
    d.home = "/home/kasiyer";
    return d;
  }

  util::Json settings_on_disk() const { return util::read_json_file(world.settings_file()); }
  static QString qs(const std::string& s) { return QString::fromStdString(s); }

  TempSettings world;
  ui::ScriptedPrompter prompter;
  ui::Theme theme;
  std::vector<config::DbSettingsFile> saved;  // what on_saved received
  int probes = 0;
  std::vector<std::string> servers;
  std::optional<std::vector<std::string>> databases;  // absent: the lookup fails
  std::vector<config::SqlSettings> database_logins;
  std::deque<std::optional<int>> pick_answers;
  std::vector<Pick> picks;
  std::vector<int> pick_starts;  // the row each list started on
  std::optional<std::string> kaydeden_answer;
  std::vector<std::pair<std::vector<std::string>, std::string>> kaydeden_offers;
  std::vector<std::filesystem::path> example_dirs{"/qorvel-test/yok"};
};

// A settings test over one sample store per test suite.
class SettingsStoreTest : public ::testing::Test, public SettingsFixture {
 protected:
  static void SetUpTestSuite() { store_ = new SampleStore(); }
  static void TearDownTestSuite() {
    delete store_;
    store_ = nullptr;
  }
  void SetUp() override {
    qt_app();
    ASSERT_TRUE(store_->ok());
  }

  static inline SampleStore* store_ = nullptr;
};

}  // namespace qorvel::test

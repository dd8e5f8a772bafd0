// Faults of the client's own configuration, told apart from faults of the
// store's file and reported in Turkish above the engine's own lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "db/engine_errors.h"
#include "db/fb_connection.h"
#include "support/fb_test_db.h"
#include "support/fresh_process.h"
#include "util/errors.h"
#include "util/files.h"

namespace qorvel::db {
namespace {

using testing::FbTestDb;
using testing::TempDir;
namespace fs = std::filesystem;

// Checks how engine faults are explained, in two steps. The first test gives fixed texts to
// engine_error_cause and compares the short cause it returns. The configuration tests then provoke
// real faults: the parent prepares a broken folder or lock path and starts FreshProcess in a new
// process, handing over the setting and the expected texts as environment variables. The child
// tries to create a database, compares the message, and reports through its exit code.
TEST(EngineErrorCause, NamesTheCausesAClerkCanCheck) {
  struct Case {
    const char* text;
    // Empty where no cause is to be named.
    const char* cause;
  };
  // The "open" failure with "No such file" is named as a missing file, while the "read" failure on
  // the same path has no cause: an I/O error alone is not enough.
  for (const Case& c :
       {Case{"/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins.conf: illegal line <Module = "
             "$(dir_plugins)/udr_engine>",
             "Firebird yapılandırma hatası (plugins.conf)"},
        Case{"/etc/firebird/3.0/firebird.conf: illegal line <x = = y>",
             "Firebird yapılandırma hatası (firebird.conf)"},
        Case{"/opt/firebird/databases.conf: illegal line <[>",
             "Firebird yapılandırma hatası (databases.conf)"},
        Case{"operating system directive access failed\nPermission denied\n/tmp/firebird/",
             "Firebird kilit klasörü hatası"},
        Case{"I/O error during \"open\" operation for file \"/srv/x.fdb\"\nNo such file or "
             "directory",
             "Mağaza dosyası bulunamadı"},
        Case{"Your user name and password are not defined. Ask your database administrator",
             "Kullanıcı adı veya parola yanlış"},
        Case{"Unable to complete network request to host \"srv\".\nFailed to establish a connection.",
             "Sunucuya ulaşılamadı"},
        Case{"I/O error during \"read\" operation for file \"/srv/x.fdb\"", ""},
        Case{"", ""}}) {
    // The result may hold nothing, which is compared as an empty cause.
    const auto known = engine_error_cause(c.text);
    EXPECT_EQ(known ? known->cause : "", c.cause) << c.text;
  }
}

// These names are shared by the parent, which sets them, and the child, which reads them.
constexpr const char* kHeadVariable = "QORVEL_TEST_EXPECTED_HEAD";
constexpr const char* kLineVariable = "QORVEL_TEST_EXPECTED_LINE";
constexpr const char* kFileVariable = "QORVEL_TEST_FDB";

// Runs only as the fresh process of the next test, whose environment gives
// the client a broken configuration before it first reads one.
TEST(FbConfigurationFault, FreshProcess) {
  // Not set in an ordinary run, where the test skips itself; the parent sets it together with the
  // other two.
  const char* head = std::getenv(kHeadVariable);
  if (!head) GTEST_SKIP() << "only as the process started by TheClientsOwnFaultsAreNamed";
  std::string message;
  try {
    // Has to throw. Should it succeed, message stays empty and both checks fail.
    create_firebird_database(FbTestDb::params_of(std::getenv(kFileVariable)));
  } catch (const RuntimeError& e) {
    message = e.what();
  }
  // The Turkish text must fill the first line exactly.
  EXPECT_EQ(message.substr(0, message.find('\n')), head);
  // The search starts at the first line break, so a match in the Turkish line does not count; the
  // engine's own lines must hold the text.
  EXPECT_NE(message.find(std::getenv(kLineVariable), message.find('\n')), std::string::npos)
      << message;
}

// The client's own folder: FIREBIRD when set, else where Debian puts it.
fs::path client_root() {
  if (const char* given = std::getenv("FIREBIRD")) return given;
  return "/usr/lib/x86_64-linux-gnu/firebird/3.0";
}

// A copy of the client's folder (links) in which one file reads `text`.
fs::path root_with(const fs::path& folder, const std::string& file, const std::string& text) {
  fs::create_directories(folder);
  // The file to be replaced gets no link; otherwise write_file would follow it and overwrite the
  // installed configuration.
  for (const auto& entry : fs::directory_iterator(client_root()))
    if (entry.path().filename() != file)
      fs::create_symlink(entry.path(), folder / entry.path().filename());
  util::write_file(folder / file, text);
  return folder;
}

TEST(FbConfigurationFault, TheClientsOwnFaultsAreNamed) {
  // Stops early when the client's folder is not where client_root() looks, as the copies made from
  // it would be useless.
  ASSERT_TRUE(fs::exists(client_root() / "firebird.msg")) << client_root();
  TempDir tmp("qorvel-conf");
  const std::string store = (tmp.path() / "store.fdb").string();
  // A plain file, so that the lock path below it cannot be made a folder, whatever the user's
  // rights.
  util::write_file(tmp.path() / "not-a-folder", "");
  struct Case {
    // The setting that causes the fault; the loop adds the expected texts and the store path.
    std::vector<std::pair<std::string, std::string>> env;
    std::string head;
    // A piece of the engine's own text that must follow the Turkish line.
    std::string line;
  };
  const std::vector<Case> cases{
      {{{"FIREBIRD",
         root_with(tmp.path() / "p", "plugins.conf", "Plugin = UDR {\n  Module = x\n").string()}},
       "Firebird istemcisi kendi yapılandırma dosyasını (plugins.conf) okuyamadı; mağaza dosyası "
       "açılmadı. "
       "Firebird kurulumunu denetleyin:",
       "plugins.conf: illegal line"},
      {{{"FIREBIRD",
         root_with(tmp.path() / "f", "firebird.conf", "this is = = not a line \"\n").string()}},
       "Firebird istemcisi kendi yapılandırma dosyasını (firebird.conf) okuyamadı; mağaza dosyası "
       "açılmadı. "
       "Firebird kurulumunu denetleyin:",
       "firebird.conf: illegal line"},
      {{{"FIREBIRD_LOCK", (tmp.path() / "not-a-folder" / "lock").string()}},
       "Firebird kilit klasörü kullanılamıyor; mağaza dosyası açılmadı. Klasörün bu kullanıcı için "
       "yazılabilir "
       "olduğundan emin olun ya da FIREBIRD_LOCK ortam değişkenine yazılabilir bir klasör verin:",
       "not-a-folder/lock"}};
  for (const Case& c : cases) {
    // A copy, since the cases are const and three more variables are added.
    auto env = c.env;
    env.push_back({kHeadVariable, c.head});
    env.push_back({kLineVariable, c.line});
    env.push_back({kFileVariable, store});
    // Zero means that the child's checks passed. Each case needs a new process because the client
    // keeps the configuration it has once read.
    EXPECT_EQ(testing::run_test_in_fresh_process("FbConfigurationFault.FreshProcess", env), 0)
        << c.line;
  }
}

}  // namespace
}  // namespace qorvel::db

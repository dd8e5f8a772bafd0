// The settings file and the protected store on a real full disk, in folders
// that cannot be written or read, behind symbolic links and with hostile content.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "config/db_settings.h"
#include "config/store.h"
#include "support/small_tmpfs.h"
#include "temp_env.h"
#include "util/errors.h"
#include "util/files.h"

namespace qorvel::config {
namespace {

using test::TempEnv;

// lstat reports on a symbolic link itself rather than its target. The mask drops the file type and
// keeps the permission, setuid, setgid and sticky bits.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// Returns the path that was written, so a test can compare the file's bytes later. Only the server
// name varies between calls; the password stays the same.
fs::path save_server(const ConfigEnv& env, const std::string& server) {
  DbSettingsSave args;
  args.sql = Json{{"server", server}, {"password", "gizli"}};
  return save_db_settings(args, env);
}

// Starts from a fresh AppConfig, not the stored one, so the new password does not depend on what
// the store holds.
void save_admin(const ConfigEnv& env, const std::string& password) {
  AppConfig c;
  c.admin_set_password(password);
  save_config(c, env);
}

TEST(LocalSettingsFiles, AFullDiskKeepsTheSettingsAndTheStoreAndTheCallerGetsTheError) {
  testing::SmallTmpfs disk("settings");
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  TempEnv t;
  // Both files live below app_data, so moving it puts them on the small disk together. The first
  // saves must run before fill(), because the test needs old contents that could be lost.
  t.env.app_data = disk.path() / "appdata";
  fs::path settings = save_server(t.env, "eski");
  save_admin(t.env, "eski");
  const std::string settings_before = t.read(settings), store_before = t.read(config_path(t.env));
  ASSERT_TRUE(disk.fill());

  EXPECT_THROW(save_server(t.env, "yeni"), RuntimeError);
  EXPECT_THROW(save_admin(t.env, "yeni"), RuntimeError);
  EXPECT_EQ(t.read(settings), settings_before);
  EXPECT_EQ(t.read(config_path(t.env)), store_before);
  // Equal bytes are not enough: both files must also still load with the old values.
  EXPECT_EQ(load_db_settings_file(t.env).sql->password, "gizli");
  EXPECT_TRUE(load_config(t.env).admin_verify("eski"));
}

TEST(LocalSettingsFiles, DirectWriteOnlyForAFolderWithoutRoomForATemporaryFile) {
  TempEnv t;
  fs::path settings = save_server(t.env, "eski");
  save_admin(t.env, "eski");
  const std::string before = t.read(settings);
  {
    // The two faults act together: no temporary file can be made, and the direct write that
    // replaces it finds no room. The save must then fail with the old file whole, not cut short.
    util::ScopedFileFault read_only_folder(util::FileFault::no_temp_file);
    util::ScopedFileFault full(util::FileFault::disk_full);
    EXPECT_THROW(save_server(t.env, "yeni"), RuntimeError);
    EXPECT_THROW(save_admin(t.env, "yeni"), RuntimeError);
  }
  EXPECT_EQ(t.read(settings), before);
  EXPECT_TRUE(load_config(t.env).admin_verify("eski"));
  {
    // With only the first fault active there is room to write in place, so the same saves must now
    // succeed.
    util::ScopedFileFault read_only_folder(util::FileFault::no_temp_file);
    save_server(t.env, "yeni");
    save_admin(t.env, "yeni");
  }
  EXPECT_EQ(load_db_settings_file(t.env).sql->server, "yeni");
  EXPECT_TRUE(load_config(t.env).admin_verify("yeni"));
}

TEST(LocalSettingsFiles, ALinkedSettingsFileInAReadOnlyFolderIsNeverWrittenThrough) {
  TempEnv t;
  fs::path outside = t.root() / "outside.json";
  t.write(outside, "{\"sql\": {\"server\": \"başka\"}}");
  fs::create_directories(t.user_file().parent_path());
  // The link sits exactly where the settings file belongs. Writing in place would follow it and
  // change outside.json, so the save has to throw instead.
  fs::create_symlink(outside, t.user_file());
  {
    util::ScopedFileFault read_only_folder(util::FileFault::no_temp_file);
    EXPECT_THROW(save_server(t.env, "yeni"), RuntimeError);
  }
  EXPECT_EQ(t.read(outside), "{\"sql\": {\"server\": \"başka\"}}");
}

TEST(LocalSettingsFiles, SavedFilesArePrivateAndTheOpenAppFolderIsTightened) {
  TempEnv t;
  // Everything starts too open: the folder at 0755 before the first save, the file at 0644 before
  // the second. Saving must bring them to 0700 and 0600, not merely create new files that way.
  fs::create_directories(t.env.app_folder());
  ::chmod(t.env.app_folder().c_str(), 0755);
  fs::path settings = save_server(t.env, "s");
  ::chmod(settings.c_str(), 0644);
  save_server(t.env, "s2");
  save_admin(t.env, "abc");
  EXPECT_EQ(mode_of(t.env.app_folder()), 0700u);
  EXPECT_EQ(mode_of(settings), 0600u);
  EXPECT_EQ(mode_of(config_path(t.env)), 0600u);
  EXPECT_EQ(mode_of(config_path(t.env).parent_path()), 0700u);
}

TEST(LocalSettingsFiles, OversizedAndDeeplyNestedSettingsReadAsInvalid) {
  TempEnv t;
  // Nesting this deep can exhaust the stack of a parser that recurses once per bracket.
  const std::string deep = std::string(300000, '[') + std::string(300000, ']');
  // Grows past the size limit while staying valid JSON. Each key carries the text's current
  // length, which rises on every pass, so no key repeats.
  std::string wide = "{\"sql\": {\"server\": \"s\", \"enabled\": true}";
  while (wide.size() <= util::kSettingsFileLimit) wide += ", \"k" + std::to_string(wide.size()) + "\": 0";
  const std::string cases[] = {"{\"sql\": " + deep + "}", wide + "}"};
  for (const auto& text : cases) {
    t.write(t.user_file(), text);
    DbSettingsFile f = load_db_settings_file(t.env);
    EXPECT_EQ(*f.raw, (Json{{"error", "JSON geçersiz"}}));
    // The bytes could be read and only their content was refused, so the error shows in raw while
    // read_error stays empty.
    EXPECT_FALSE(f.read_error);
    t.write(config_path(t.env), text);
    // The store gets the same text and falls back to an empty hash instead of throwing.
    EXPECT_EQ(load_config(t.env).admin.password_hash, "");
  }
}

TEST(LocalSettingsFiles, ManyKeysWithinTheLimitStillRead) {
  TempEnv t;
  std::string text = "{\"sql\": {\"server\": \"s\", \"enabled\": true";
  for (int i = 0; i < 80000; ++i) text += ", \"k" + std::to_string(i) + "\": 0";
  t.write(t.user_file(), text + "}}");
  DbSettingsFile f = load_db_settings_file(t.env);
  ASSERT_TRUE(f.sql);
  EXPECT_EQ(f.sql->server, "s");
  // 80000 generated keys plus server and enabled make 80002, so none was dropped.
  EXPECT_EQ((*f.raw)["sql"].size(), 80002u);
}

TEST(LocalSettingsFiles, AFileThatOpensButCannotBeReadGivesTheSystemError) {
  TempEnv t;
  // On Linux this file opens normally, but reading from offset 0 touches an unmapped address and
  // fails with EIO. That reaches the read step without a fault being injected.
  DbSettingsFile f = read_db_settings_file("/proc/self/mem", t.env);
  EXPECT_EQ(*f.raw, (Json{{"error", std::strerror(EIO)}}));  // the system's text, in the user's language
  EXPECT_EQ(f.read_error, std::strerror(EIO));
  EXPECT_FALSE(f.sql_enabled || f.firebird_enabled || f.invoice_enabled);
}

TEST(LocalSettingsFiles, AFolderThatCannotBeSearchedIsReportedNotMissing) {
  TempEnv t;
  fs::create_directories(t.env.app_data);
  // The parent folder has to exist first, since the link is created inside it.
  fs::create_symlink(t.env.app_folder(), t.env.app_folder());  // a loop: every lookup fails
  DbSettingsFile f = load_db_settings_file(t.env);
  ASSERT_TRUE(f.read_error);
  EXPECT_EQ(*f.raw, (Json{{"error", *f.read_error}}));
  // ELOOP must come through as an error; treating it as a missing file would make a broken folder
  // look like a fresh installation.
  EXPECT_EQ(*f.read_error, std::strerror(ELOOP));
}

TEST(LocalSettingsFiles, ASettingsFileThatCannotBeReadIsNeverSavedOver) {
  TempEnv t;
  fs::path settings = save_server(t.env, "eski");
  const std::string before = t.read(settings);
  {
    // Only reading fails here. The save must still throw, because replacing a file whose contents
    // are unknown could destroy settings.
    util::ScopedFileFault broken(util::FileFault::read_error);
    EXPECT_THROW(save_server(t.env, "yeni"), RuntimeError);
  }
  EXPECT_EQ(t.read(settings), before);
}

}  // namespace
}  // namespace qorvel::config

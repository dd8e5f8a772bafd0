/*
 * These tests pin down which settings file is used and when a seed file is copied to the per-user
 * place. Each one lays out files in a TempEnv and asks resolve_db_settings_path() for the answer.
 * A packaged build copies a seed on first use, while a development build picks an existing file in
 * a fixed order.
 */
#include <gtest/gtest.h>

#include "config/db_settings.h"
#include "temp_env.h"

namespace qorvel::config {
namespace {

using test::TempEnv;

TEST(Seeding, PackagedBuildPrefersAnEnabledSeed) {
  TempEnv t;
  fs::path plain = t.env.executable_dir / kDbSettingsName;
  fs::path enabled = t.env.current_dir / kDbSettingsName;
  t.write(plain, R"({"sql": {"server": "plain"}})");
  t.write(enabled, R"({"sql": {"server": "enabled", "enabled": "evet"}})");
  // Two days older than it was, so being recent cannot be why this seed wins. The copy must also
  // carry the old time over.
  auto old_time = fs::last_write_time(enabled) - std::chrono::hours(48);
  fs::last_write_time(enabled, old_time);

  fs::path live = resolve_db_settings_path(t.env);
  EXPECT_EQ(live, t.user_file());
  EXPECT_EQ(t.read(live), t.read(enabled));
  EXPECT_EQ(fs::last_write_time(live), old_time);

  // Once the per-user file exists the seeds are never read again.
  t.write(enabled, R"({"sql": {"server": "changed", "enabled": true}})");
  EXPECT_EQ(load_db_settings_file(t.env).sql->server, "enabled");
  EXPECT_EQ(ensure_db_settings_persistent(t.env), t.user_file());
}

TEST(Seeding, FirstExistingSeedWhenNoneIsEnabled) {
  TempEnv t;
  t.write(t.env.current_dir / kDbSettingsName, R"({"sql": {"server": "cwd"}})");
  // Written second, yet chosen: the program's folder comes before the current one.
  t.write(t.env.executable_dir / kDbSettingsName, R"({"sql": {"server": "exe"}})");
  EXPECT_EQ(load_db_settings_file(t.env).sql->server, "exe");
}

TEST(Seeding, NoSeedLeavesThePerUserPathUnconfigured) {
  TempEnv t;
  EXPECT_EQ(resolve_db_settings_path(t.env), t.user_file());
  EXPECT_FALSE(fs::exists(t.user_file()));
  // Without an application data folder there is no per-user place, so the path falls back to the
  // program's folder and nothing is made persistent.
  t.env.app_data.clear();
  EXPECT_EQ(resolve_db_settings_path(t.env), t.env.executable_dir / kDbSettingsName);
  EXPECT_FALSE(ensure_db_settings_persistent(t.env));
}

TEST(Seeding, DevelopmentBuildOrder) {
  TempEnv t;
  t.env.development = true;
  fs::path root_file = t.env.project_root / kDbSettingsName;
  EXPECT_EQ(resolve_db_settings_path(t.env), root_file);  // nothing exists: the project's file

  // Files are added from the weakest place to the strongest: current folder, per-user, project,
  // then the override. Each new file must take over from the one before.
  t.write(t.env.current_dir / kDbSettingsName, "{}");
  EXPECT_EQ(resolve_db_settings_path(t.env), t.env.current_dir / kDbSettingsName);
  t.write(t.user_file(), "{}");
  EXPECT_EQ(resolve_db_settings_path(t.env), t.user_file());
  t.write(root_file, "{}");
  EXPECT_EQ(resolve_db_settings_path(t.env), root_file);
  fs::path custom = t.root() / "elsewhere.json";
  // The blanks around the path must be trimmed, or the file would not be found.
  t.env.settings_override = "  " + custom.string() + " ";
  EXPECT_EQ(resolve_db_settings_path(t.env), root_file);  // the override does not exist yet
  t.write(custom, "{}");
  EXPECT_EQ(resolve_db_settings_path(t.env), custom);
  EXPECT_FALSE(ensure_db_settings_persistent(t.env));
}

TEST(Seeding, TemporaryUnpackFolders) {
  EXPECT_TRUE(is_temp_bundle_path("C:\\Users\\a\\AppData\\Local\\Temp\\_MEI12345\\db.settings.json"));
  EXPECT_TRUE(is_temp_bundle_path("/tmp/_mei99/db.settings.json"));
  EXPECT_FALSE(is_temp_bundle_path("/opt/qorvel/db.settings.json"));
  // The marker counts only at the start of a folder name, in either letter case.
  EXPECT_FALSE(is_temp_bundle_path("/tmp/x_mei/db.settings.json"));
}

}  // namespace
}  // namespace qorvel::config

/*
 * Checks how an administrator password is changed. new_password_error() compares the two typed
 * entries and gives a message, or nothing when they can be used; store_admin_password() then saves
 * the entry and returns the new admin settings for a window to copy into its own configuration.
 */
#include <gtest/gtest.h>

#include "config/admin_change.h"
#include "config/store.h"
#include "temp_env.h"

namespace qorvel::config {
namespace {

TEST(AdminChange, RefusesBlankAndDifferingEntries) {
  struct Case {
    const char* first;
    const char* second;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"", "", "Şifre boş olamaz."},
      {" ", " ", "Şifre boş olamaz."},
      {"\t\xC2\xA0", "\t\xC2\xA0", "Şifre boş olamaz."},  // tab and no-break space
      {"ab", "aB", "Şifreler eşleşmiyor."},
      {"ab", "ab ", "Şifreler eşleşmiyor."},
      {" ab ", " ab ", std::nullopt},  // blanks around a password belong to it
      {"şifre", "şifre", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(new_password_error(c.first, c.second), c.error) << '"' << c.first << '"';
}

TEST(AdminChange, StoresTheEntryAsTypedOverTheStoreReadAfresh) {
  test::TempEnv t;
  AppConfig seen = load_config(t.env);  // the window's copy, made before the change
  AppConfig other;
  other.admin_set_password("eski");
  save_config(other, t.env);  // changed elsewhere meanwhile

  const AdminSettings admin = store_admin_password(" yeni ", t.env);
  // Copying the returned section brings the older copy up to date without a reload. The entry is
  // kept with its blanks, so " yeni " verifies and "yeni" does not.
  seen.admin = admin;
  EXPECT_TRUE(seen.admin_verify(" yeni "));
  EXPECT_FALSE(seen.admin_verify("yeni"));
  const AppConfig back = load_config(t.env);
  EXPECT_EQ(back.admin, admin);
  EXPECT_FALSE(back.admin_verify("eski"));
  // Once a password is stored, the built-in default no longer opens anything, just like the
  // password that was replaced.
  EXPECT_FALSE(back.admin_verify(default_admin_password()));
}

}  // namespace
}  // namespace qorvel::config

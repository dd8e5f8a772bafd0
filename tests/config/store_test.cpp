/*
 * These tests cover the encryption of stored passwords and the protected store that holds the
 * admin password hash. The Fernet tests come first, then passwords bound to a machine identity,
 * then saving and loading through save_config() and load_config() in a TempEnv. Loading never
 * throws in these cases: a missing or damaged store gives defaults, and an unreadable password
 * gives empty text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive/record_folders.h"
#include "config/fernet.h"
#include "config/store.h"
#include "temp_env.h"
#include "util/errors.h"

namespace qorvel::config {
namespace {

using test::TempEnv;

const char* kVectorKey = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=";
const char* kVectorToken =
    "gAAAAAAdwJ6wAAECAwQFBgcICQoLDA0ODy021cpGVWKZ_eEwCGM4BLLF_5CV9dOPmrhuVUPgJobwOz7JcbmrR64jVmpU4IwqDA==";

// Fernet takes a 16-byte IV. A fixed one, with a fixed time, makes the token repeatable so it can
// be compared as text.
std::string iv_0_to_15() {
  std::string iv;
  for (int i = 0; i < 16; ++i) iv += static_cast<char>(i);
  return iv;
}

TEST(FernetTest, PublishedVector) {
  Fernet f = Fernet::from_key(kVectorKey);
  EXPECT_EQ(f.encrypt_at("hello", 499162800, iv_0_to_15()), kVectorToken);
  EXPECT_EQ(f.decrypt(kVectorToken), "hello");
}

TEST(FernetTest, RefusesAlteredTokens) {
  Fernet f = Fernet::from_key(kVectorKey);
  std::string good = kVectorToken;
  std::vector<std::string> bad;
  // The positions fall in the version, the time, the IV, the encrypted text and, twice, the
  // signature, so a change in any section must be noticed.
  for (size_t pos : {0ul, 5ul, 20ul, 40ul, 60ul, good.size() - 5}) {
    std::string t = good;
    // Swapping in another base64 letter keeps the token decodable, so the refusal comes from its
    // content and not from its spelling.
    t[pos] = t[pos] == 'A' ? 'B' : 'A';
    bad.push_back(t);
  }
  bad.push_back(good.substr(0, good.size() - 8));  // truncated
  bad.push_back("not base64 !!");
  bad.push_back("");
  // A well-formed token signed with another key.
  bad.push_back(Fernet::from_raw_key(std::string(32, 'k')).encrypt_at("hello", 499162800, iv_0_to_15()));
  for (const auto& t : bad) EXPECT_FALSE(f.decrypt(t).has_value()) << t;
  // This key is well-formed base64 but decodes to fewer than the 32 bytes Fernet needs.
  EXPECT_THROW(Fernet::from_key("c2hvcnQ="), ValueError);
}

TEST(FernetTest, RoundTripsTurkishTextAndFreshTokensDiffer) {
  Fernet f = Fernet::from_raw_key(sha256("host|HOST|user"));
  std::string a = f.encrypt("Şifre ğüİı 123"), b = f.encrypt("Şifre ğüİı 123");
  // encrypt() draws a new IV each time, so the same text gives different tokens.
  EXPECT_NE(a, b);
  EXPECT_EQ(f.decrypt(a), "Şifre ğüİı 123");
  // Empty text has to come back as a value; a failed decryption gives no value at all.
  EXPECT_EQ(f.decrypt(f.encrypt("")), "");
}

TEST(ProtectedPasswords, ReadableOnlyUnderTheSameIdentity) {
  MachineIdentity me{"host-a", "HOST-A", "kasiyer"};
  Json p = protect_password("gizli", me);
  ASSERT_TRUE(is_protected(p));
  EXPECT_EQ(unprotect_password(p, me), "gizli");
  // Each identity differs from the original in one field, which proves that all three take part in
  // the key.
  for (auto other : {MachineIdentity{"host-b", "HOST-A", "kasiyer"}, MachineIdentity{"host-a", "HOST-B", "kasiyer"},
                     MachineIdentity{"host-a", "HOST-A", "mudur"}})
    EXPECT_EQ(unprotect_password(p, other), "");
  // Plain text passes through unchanged, while a malformed wrapper or null reads as empty.
  EXPECT_EQ(unprotect_password("plain", me), "plain");
  EXPECT_EQ(unprotect_password(Json{{"__enc__", 5}}, me), "");
  EXPECT_EQ(unprotect_password(nullptr, me), "");
}

TEST(Store, SettingsStoreAndRecordsShareOneApplicationFolder) {
  // APPDATA trimmed, a blank one as unset: all three land in the same "Qorvel".
  TempEnv t;
  const std::pair<std::string, fs::path> cases[] = {
      {" " + (t.root() / "one").string() + " \t", t.root() / "one" / "Qorvel"},
      {"  ", t.root() / "xdg" / "Qorvel"},
  };
  // Environment variables belong to the whole process. They are unset at the end so that later
  // tests do not inherit these folders.
  setenv("XDG_DATA_HOME", (t.root() / "xdg").c_str(), 1);
  for (const auto& [appdata, want] : cases) {
    setenv("APPDATA", appdata.c_str(), 1);
    ConfigEnv env = ConfigEnv::system();
    EXPECT_EQ(env.user_settings_file(), want / "db.settings.json") << appdata;
    EXPECT_EQ(config_dir(env), want / ".qorvel") << appdata;
    EXPECT_EQ(archive::RecordFolders::standard().app_folder, want) << appdata;
  }
  unsetenv("APPDATA");
  unsetenv("XDG_DATA_HOME");
}

TEST(Store, MissingStoreOpensOnlyWithTheDefault) {
  TempEnv t;
  AppConfig c = load_config(t.env);
  EXPECT_TRUE(c.admin_verify(default_admin_password()));
  EXPECT_FALSE(c.admin_verify("0000"));
  // Loading must not create the store as a side effect.
  EXPECT_FALSE(fs::exists(config_path(t.env)));
}

TEST(Store, SaveWritesOnlyTheAdminSectionPrivately) {
  TempEnv t;
  AppConfig c;
  // Set only to show that it is left out: the parsed file must equal the admin section and nothing
  // more.
  c.sql.password = "not written";
  c.admin_set_password("abc");
  save_config(c, t.env);
  fs::path path = config_path(t.env);
  EXPECT_EQ(path, t.env.app_data / "Qorvel" / ".qorvel" / "settings.dat");
  std::string text = t.read(path);
  EXPECT_NE(text.back(), '\n');
  Json j = Json::parse(text);
  EXPECT_EQ(j, (Json{{"admin", {{"password_hash", c.admin.password_hash}}}}));

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  AppConfig back = load_config(t.env);
  EXPECT_TRUE(back.admin_verify("abc"));
  // Passwords are compared exactly, so a trailing blank makes a different one.
  EXPECT_FALSE(back.admin_verify("abc "));
  EXPECT_FALSE(back.admin_verify(default_admin_password()));
}

TEST(Store, ReadOnlyStoreIsReplacedAndPrivateAgain) {
  TempEnv t;
  fs::path path = config_path(t.env);
  t.write(path, "{}");
  // A store without write permission cannot be opened for writing by an ordinary user, so saving
  // has to put a new file in its place.
  fs::permissions(path, fs::perms::owner_read);
  AppConfig c;
  c.admin_set_password("yeni");
  save_config(c, t.env);
  EXPECT_TRUE(load_config(t.env).admin_verify("yeni"));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // One entry in the folder means no temporary file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST(Store, DamagedStoreReadsAsDefaultsAndStaysUntouched) {
  // Covers JSON that breaks off, a list at the top level, bytes that are not UTF-8, and sections
  // of the wrong type.
  const std::string damaged[] = {"{\"admin\": ", "[]", "\xFF\xFE\x00", "{\"admin\": \"x\", \"sql\": 5}"};
  for (const auto& text : damaged) {
    TempEnv t;
    fs::path path = config_path(t.env);
    t.write(path, text);
    AppConfig c = load_config(t.env);
    EXPECT_EQ(c.admin.password_hash, "");
    EXPECT_TRUE(c.admin_verify(default_admin_password()));
    // The damaged bytes must survive loading, so that they can still be examined or recovered.
    EXPECT_EQ(t.read(path), text);
  }
}

TEST(Store, CopiedStoreKeepsTheHashButNotProtectedPasswords) {
  TempEnv t;
  // Stands for a store copied from another computer. The SQL password was protected there and
  // reads as empty here, while the firebird one uses this environment's identity and still opens.
  MachineIdentity other{"other-pc", "OTHER-PC", "baska"};
  Json content = {{"admin", {{"password_hash", admin_password_hash("abc")}}},
                  {"sql", {{"server", "s1"}, {"password", protect_password("gizli", other)}}},
                  {"firebird", {{"password", protect_password("fb", t.env.machine)}}}};
  t.write(config_path(t.env), content.dump());
  AppConfig c = load_config(t.env);
  // The admin hash does not depend on the machine, so it works after the copy.
  EXPECT_TRUE(c.admin_verify("abc"));
  EXPECT_EQ(c.sql.server, "s1");
  EXPECT_EQ(c.sql.password, "");
  EXPECT_EQ(c.firebird.password, "fb");
}

}  // namespace
}  // namespace qorvel::config

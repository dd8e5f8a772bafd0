/*
 * Checks reading and writing of the database settings file. The reader turns the JSON into enabled
 * flags, optional sections and a pending-list source, and apply_db_settings() copies the sections
 * over an application configuration. The writer merges the given changes into the stored JSON,
 * normalises source and mode, and protects passwords for the current machine and user. The
 * fixtures keep each test in its own temporary environment; the last test combines the file with
 * the separate application store.
 */
#include <gtest/gtest.h>

#include "config/db_settings.h"
#include "config/store.h"
#include "temp_env.h"
#include "util/errors.h"

namespace qorvel::config {
namespace {

using test::TempEnv;

// Returns the keys in the order in which they stand in the JSON, so the comparisons below check
// the layout of the file too.
std::vector<std::string> keys_of(const Json& j) {
  std::vector<std::string> out;
  for (const auto& [k, v] : j.items()) out.push_back(k);
  return out;
}

class DbSettingsRead : public ::testing::Test {
 protected:
  DbSettingsFile read_text(const std::string& text) {
    t.write(t.user_file(), text);
    return load_db_settings_file(t.env);
  }
  TempEnv t;
};

TEST_F(DbSettingsRead, MissingFileIsNotConfigured) {
  DbSettingsFile f = load_db_settings_file(t.env);
  EXPECT_EQ(f.path, t.user_file());
  EXPECT_FALSE(f.exists());
  // An empty raw means that there was no file. Unreadable content is told apart from this by an
  // error object in raw, as the next test shows.
  EXPECT_FALSE(f.raw.has_value());
  EXPECT_FALSE(f.sql || f.firebird || f.invoice);
  EXPECT_EQ(f.bekleme_source(), "");
  EXPECT_EQ(f.summary(),
            "Bekleme: tanımsız  |  Firebird: kapalı  |  SQL bekleme: kapalı  |  ERP SQL: yok  |  Fatura: kapalı (sonra)");
}

TEST_F(DbSettingsRead, BadContentGivesTheErrorEntry) {
  // Besides broken syntax, these cover a byte that is not valid UTF-8, valid JSON that is not an
  // object, an empty file, and a file holding nothing but a byte order mark.
  const std::string cases[] = {
      "{ not json",
      "{\"sql\": {\"server\": \"\xDE" "ube\", \"enabled\": true}}",  // Windows-1254 "Şube"
      "[1, 2, 3]",
      "\"text\"",
      "",
      "\xEF\xBB\xBF",
  };
  for (const auto& text : cases) {
    DbSettingsFile f = read_text(text);
    ASSERT_TRUE(f.raw.has_value()) << text;
    EXPECT_EQ(*f.raw, (Json{{"error", "JSON geçersiz"}})) << text;
    EXPECT_FALSE(f.sql_enabled || f.firebird_enabled || f.invoice_enabled);
    EXPECT_FALSE(f.sql || f.firebird || f.invoice);
  }
}

TEST_F(DbSettingsRead, FlagsSectionsAndConversions) {
  // The leading byte order mark must be skipped. "Evet " switches Firebird on, while 0 and null
  // leave the other two sections off, and numbers given as text are converted.
  DbSettingsFile f = read_text(
      "\xEF\xBB\xBF{\"bekleme_source\": \"firebird\", \"firebird\": {\"enabled\": \"Evet \", \"port\": \"3051\","
      " \"database\": \"C:/Wolvox/ŞUBE.FDB\"}, \"sql\": {\"enabled\": 0, \"server\": \"srv\"},"
      " \"invoice\": {\"enabled\": null, \"stok_kontrol\": \"1\", \"carihr_borc_islem_turu\": \"9\"}}");
  EXPECT_TRUE(f.firebird_enabled);
  EXPECT_FALSE(f.sql_enabled);
  EXPECT_FALSE(f.invoice_enabled);
  ASSERT_TRUE(f.firebird);
  EXPECT_EQ(f.firebird->port, 3051);
  EXPECT_EQ(f.firebird->database, "C:/Wolvox/ŞUBE.FDB");
  // A switched-off section is still parsed; the enabled flag is kept apart from the optional that
  // holds its values.
  ASSERT_TRUE(f.invoice);
  EXPECT_TRUE(f.invoice->stok_kontrol);
  EXPECT_EQ(f.bekleme_source(), "firebird");
  // A filled SQL section serves the ERP although it is not the pending-list source.
  ASSERT_TRUE(f.sql_for_erp());
  EXPECT_EQ(f.sql_for_erp()->server, "srv");
  AppConfig cfg;
  apply_db_settings(cfg, f);
  EXPECT_EQ(cfg.sql.server, "srv");
  EXPECT_EQ(cfg.firebird.port, 3051);
  EXPECT_EQ(f.summary(),
            "Bekleme: firebird  |  Firebird: açık  |  SQL bekleme: kapalı  |  ERP SQL: var  |  Fatura: kapalı (sonra)");
}

TEST_F(DbSettingsRead, EnabledOnlySectionHasDefaults) {
  // An object with just "enabled" makes a section full of defaults. The array leaves Firebird
  // without a section, whereas the text given for the invoice still yields one with default
  // values.
  DbSettingsFile f = read_text(R"({"sql": {"enabled": true}, "firebird": [1], "invoice": "x"})");
  EXPECT_TRUE(f.sql_enabled);
  ASSERT_TRUE(f.sql);
  EXPECT_EQ(*f.sql, SqlSettings{});
  // The SQL section exists but its server is blank, so it cannot serve the ERP.
  EXPECT_FALSE(f.sql_for_erp());
  EXPECT_FALSE(f.firebird);
  ASSERT_TRUE(f.invoice);
  EXPECT_EQ(*f.invoice, InvoiceDefaults{});
  EXPECT_EQ(f.bekleme_source(), "sql");
  AppConfig cfg;
  cfg.sql.server = "from-store";
  apply_db_settings(cfg, f);
  // The section replaces the earlier settings as a whole: its blank server overwrites "from-store"
  // instead of letting it show through.
  EXPECT_EQ(cfg.sql.server, "");
}

TEST_F(DbSettingsRead, SourceFallsBackToTheStoredKey) {
  struct Case {
    const char* text;
    const char* source;
  };
  // The stored source is trimmed and compared without regard to case; an unknown name or a value
  // that is not text counts as no source. When both sections are enabled, Firebird goes first.
  const Case cases[] = {
      {R"({"bekleme_source": " SQL "})", "sql"},
      {R"({"bekleme_source": "oracle"})", ""},
      {R"({"bekleme_source": 5})", ""},
      {R"({"sql": {"enabled": true}, "firebird": {"enabled": true}})", "firebird"},
      {R"({"firebird": {"enabled": true}})", "firebird"},  // "enabled" alone makes a section
  };
  for (const auto& c : cases) EXPECT_EQ(read_text(c.text).bekleme_source(), c.source) << c.text;
}

class DbSettingsSaveTest : public ::testing::Test {
 protected:
  Json saved() { return Json::parse(t.read(t.user_file())); }
  TempEnv t;
};

TEST_F(DbSettingsSaveTest, KeepsOrderAndUnknownKeysAndWritesFiveTopKeys) {
  t.write(t.user_file(), R"({"zzz": 1, "invoice": {"kaydeden": "ali", "enabled": false},
    "sql": {"sequence_fatura": "MY_GEN", "custom": [1, 2], "server": "old", "enabled": true},
    "bekleme_filter_mode": "kaydeden", "bekleme_source": "sql"})");
  DbSettingsSave args;
  args.sql = Json{{"server", "new"}, {"password", "gizli"}, {"driver", "FreeTDS"}};
  args.invoice = Json{{"depo_adi", "Merkez Depo"}};
  // An empty mode means "leave it as it is", so the stored kaydeden survives the save.
  args.bekleme_filter_mode = "";
  fs::path written = save_db_settings(args, t.env);
  EXPECT_EQ(written, t.user_file());

  Json j = saved();
  // The top level is rebuilt with these five keys in a fixed order, which drops "zzz". Unknown
  // keys inside a section, such as "custom", are kept.
  EXPECT_EQ(keys_of(j),
            (std::vector<std::string>{"bekleme_source", "bekleme_filter_mode", "firebird", "sql", "invoice"}));
  EXPECT_EQ(j["bekleme_filter_mode"], "kaydeden");
  // Existing keys stay where they were even when their value changes, as "server" does; new ones
  // are added at the end.
  EXPECT_EQ(keys_of(j["sql"]), (std::vector<std::string>{"sequence_fatura", "custom", "server", "enabled",
                                                         "password", "driver"}));
  EXPECT_EQ(j["sql"]["sequence_fatura"], "MY_GEN");
  EXPECT_EQ(j["sql"]["server"], "new");
  EXPECT_EQ(keys_of(j["invoice"]), (std::vector<std::string>{"kaydeden", "enabled", "depo_adi"}));
  // Passing an invoice section switches it on, although the file had it disabled.
  EXPECT_EQ(j["invoice"]["enabled"], true);
  // A section that is neither stored nor passed in is still written, marked as disabled.
  EXPECT_EQ(j["firebird"], (Json{{"enabled", false}}));
  // The password is stored as an object with a single member, not as the plain text that was
  // passed in.
  ASSERT_TRUE(is_protected(j["sql"]["password"]));
  EXPECT_EQ(j["sql"]["password"].size(), 1u);

  std::string text = t.read(t.user_file());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.find("\n  \"bekleme_source\": \"sql\""), std::string::npos);
  EXPECT_NE(text.find("Merkez Depo"), std::string::npos);

  DbSettingsFile back = load_db_settings_file(t.env);
  ASSERT_TRUE(back.sql);
  EXPECT_EQ(back.sql->password, "gizli");
  EXPECT_EQ(back.sql->sequence_fatura, "MY_GEN");

  ConfigEnv other = t.env;
  // The protection depends on the user name. Under another one the password reads as empty, while
  // the rest of the file still loads without an error.
  other.machine.user_name = "baska";
  EXPECT_EQ(load_db_settings_file(other).sql->password, "");
}

TEST_F(DbSettingsSaveTest, StoredPasswordFormsArePreserved) {
  // A value that is already protected must pass through a save unchanged; protecting it a second
  // time would make it unreadable as the original password. A blank password stays blank and gets
  // no token.
  Json token = protect_password("eski", t.env.machine);
  t.write(t.user_file(), Json{{"firebird", {{"password", token}}}, {"sql", {{"password", ""}}}}.dump());
  DbSettingsSave args;
  save_db_settings(args, t.env);
  Json j = saved();
  EXPECT_EQ(j["firebird"]["password"], token);
  EXPECT_EQ(j["sql"]["password"], "");
}

TEST_F(DbSettingsSaveTest, ModeAndSourceAreNormalised) {
  struct Case {
    std::string mode, source, stored_mode, want_mode, want_source;
  };
  // A given mode is trimmed and lower-cased. An unknown one becomes sube even over a stored
  // kaydeden, whereas an empty one keeps the stored mode if that is valid. With no source given
  // and no section enabled, sql is written.
  const Case cases[] = {
      {"KAYDEDEN ", "", "sube", "kaydeden", "sql"},
      {"x", " Firebird", "kaydeden", "sube", "firebird"},
      {"", "sql", "kaydeden", "kaydeden", "sql"},
      {"", "sql", "bad", "sube", "sql"},
  };
  for (const auto& c : cases) {
    t.write(t.user_file(), Json{{"bekleme_filter_mode", c.stored_mode}}.dump());
    DbSettingsSave args;
    args.bekleme_filter_mode = c.mode;
    args.bekleme_source = c.source;
    save_db_settings(args, t.env);
    Json j = saved();
    EXPECT_EQ(j["bekleme_filter_mode"], c.want_mode) << c.mode;
    EXPECT_EQ(j["bekleme_source"], c.want_source) << c.source;
  }
}

TEST_F(DbSettingsSaveTest, UnreadableTargetCountsAsEmptyAndUnwritableThrows) {
  // These bytes are not valid UTF-8, so the old content is given up and the save starts from
  // nothing; the sql section then holds just the passed server and its enabled flag.
  t.write(t.user_file(), "\xFF\xFE garbage");
  DbSettingsSave args;
  args.sql = Json{{"server", "s"}};
  save_db_settings(args, t.env);
  EXPECT_EQ(saved()["sql"], (Json{{"server", "s"}, {"enabled", true}}));

  t.write(t.root() / "blocker", "x");
  // The parent of this path is an ordinary file, so no folder can be made there and the write has
  // to fail with an error.
  args.path = t.root() / "blocker" / "db.settings.json";
  EXPECT_THROW(save_db_settings(args, t.env), RuntimeError);
}

TEST(LoadAppConfig, StoreGivesAdminAndFileWins) {
  TempEnv t;
  AppConfig store;
  store.admin_set_password("abc");
  store.sql.server = "ignored";
  save_config(store, t.env);
  // The file carries no admin section, so the password can come only from the store, while the SQL
  // server in the file takes the place of the stored one.
  t.write(t.user_file(), R"({"sql": {"enabled": true, "server": "file"}, "invoice": {"kaydeden": "veli"}})");
  auto [cfg, dbf] = load_app_config(t.env);
  EXPECT_TRUE(cfg.admin_verify("abc"));
  EXPECT_EQ(cfg.sql.server, "file");
  EXPECT_EQ(cfg.invoice.kaydeden, "veli");
  EXPECT_TRUE(dbf.sql_enabled);
}

}  // namespace
}  // namespace qorvel::config

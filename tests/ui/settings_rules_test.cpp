// The settings window's rules without widgets: loading, the source pair, the
// saved form of every field, the save checks, the picker orders and the search
// for a database file in a real folder tree.
#include <gtest/gtest.h>

#include <fstream>

#include "config/db_settings.h"
#include "qt_app.h"
#include "support/fb_test_db.h"
#include "ui/dialogs/settings/fdb_search.h"
#include "ui/dialogs/settings/settings_form.h"
#include "ui/dialogs/settings/settings_lookups.h"
#include "util/errors.h"

namespace qorvel::ui {
namespace {

using config::Json;

// The form of a settings file written as `json` (no file for an empty text).
SettingsForm form_of(const std::string& json, test::TempSettings& world) {
  // An empty text leaves a file that is already there alone, so the password test can load what
  // save_db_settings wrote.
  if (!json.empty()) world.write_settings(json);
  return load_settings_form(config::load_db_settings_file(world.env));
}

// The two sources exclude each other, so a file that enables both is settled at load time in
// favour of Firebird. The save then writes SQL as off, which ends the conflict in the file as
// well.
TEST(SettingsFormTest, BothSourcesEnabledLoadsFirebirdOnlyAndSavesIt) {
  test::TempSettings world;
  SettingsForm f = form_of(R"({"sql": {"enabled": true, "server": "s", "database": "d"},
                               "firebird": {"enabled": true, "database": "/x.fdb"}})",
                           world);
  EXPECT_TRUE(f.fb_on);
  EXPECT_FALSE(f.sql_on);
  const config::DbSettingsSave args = settings_payload(f);
  EXPECT_FALSE(args.sql_enabled);
  EXPECT_TRUE(args.firebird_enabled);
  EXPECT_EQ(args.bekleme_source, "firebird");
}

// With neither source enabled nothing is switched on for the user, but the saved source name still
// needs a value and becomes "sql". The invoice flag is independent of the pair and survives.
TEST(SettingsFormTest, NoSourceEnabledLoadsBothClearedAndSavesBothOffWithSql) {
  test::TempSettings world;
  SettingsForm f = form_of(R"({"sql": {"server": "s"}, "invoice": {"enabled": true}})", world);
  EXPECT_FALSE(f.fb_on);
  EXPECT_FALSE(f.sql_on);
  const config::DbSettingsSave args = settings_payload(f);
  EXPECT_FALSE(args.sql_enabled);
  EXPECT_FALSE(args.firebird_enabled);
  EXPECT_EQ(args.bekleme_source, "sql");
  EXPECT_TRUE(args.invoice_enabled);
}

TEST(SettingsFormTest, EnabledTextsTheFlagRuleDoesNotKnowStillCheckTheBox) {
  // The raw literals keep the JSON quotes, so these are JSON strings, while the last case is the
  // bare number 0. Only known negatives, an empty text and 0 clear the box; an unfamiliar text
  // such as "açık" counts as on.
  const std::vector<std::pair<const char*, bool>> cases{
      {R"("açık")", true}, {R"("on")", true}, {R"("evet")", true}, {R"("no")", false},
      {R"("false")", false}, {R"("hayır")", false}, {R"("")", false}, {"0", false}};
  for (const auto& [value, checked] : cases) {
    // A new world for each value keeps the file of one case from reaching the next.
    test::TempSettings world;
    SettingsForm f = form_of(std::string(R"({"firebird": {"database": "/x.fdb", "enabled": )") + value + "}}", world);
    EXPECT_EQ(f.fb_on, checked) << value;
  }
}

// Separates three situations that are easily mixed up: no file, a section without the key, and a
// key that is stored but empty or null. The first two can have different defaults, as kasa_adi_trg
// shows: empty without a file, "MERKEZ KASA" with an invoice section.
TEST(SettingsFormTest, MissingKeysShowTheDefaultsAndValuesShowAsStored) {
  test::TempSettings world;
  SettingsForm none = form_of("", world);  // no file at all
  EXPECT_EQ(none.fb_host, "localhost");
  EXPECT_EQ(none.fb_port, "3050");
  EXPECT_EQ(none.fb_user, "SYSDBA");
  EXPECT_EQ(none.bekleme_table, "BEKLEME_LISTESI");
  EXPECT_EQ(none.kaydeden, "sa");
  EXPECT_EQ(none.kasa_adi_trg, "");  // no invoice section: the form's own default
  EXPECT_EQ(none.source_app, "whizlisatis8");
  EXPECT_EQ(none.carihr_borc, "9");
  EXPECT_EQ(none.carihr_tahsilat, "3");
  EXPECT_EQ(none.blsayackodu, "22");
  EXPECT_TRUE(none.kapali_fatura);
  EXPECT_FALSE(none.stok_kontrol);
  EXPECT_FALSE(none.fatura_kesildi);
  EXPECT_EQ(none.filter_mode, "kaydeden");  // no branch set: the list is narrowed by recorder

  // The value types are mixed on purpose of the check: a port stored as text and a server stored
  // as the number 1433 both have to arrive as text in the form.
  SettingsForm f = form_of(R"({"bekleme_filter_mode": "kaydeden",
      "firebird": {"enabled": true, "database": "/d/W.FDB", "port": "3051", "sube_kodu": "FB-SUBE"},
      "sql": {"server": 1433, "sube_kodu": "SQL-SUBE", "kaydeden_filter": "ali"},
      "invoice": {"kaydeden": "", "blsayackodu": null, "fatura_kesildi": "evet", "kapali_fatura": false}})",
                           world);
  EXPECT_EQ(f.fb_port, "3051");
  EXPECT_EQ(f.sql_server, "1433");
  EXPECT_EQ(f.sube_kodu, "FB-SUBE");  // the active source's section first
  // The active firebird section has no kaydeden_filter, so the value comes from the sql section
  // although that source is off.
  EXPECT_EQ(f.kaydeden_filter, "ali");
  EXPECT_EQ(f.kasa_adi_trg, "MERKEZ KASA");  // invoice section without the key
  EXPECT_EQ(f.kasa_adi_man, "Manisa");
  EXPECT_EQ(f.kaydeden, "");  // stored empty: shown empty, saved as "sa"
  // A stored null counts as missing and shows the default, unlike the stored empty text of
  // kaydeden just above.
  EXPECT_EQ(f.blsayackodu, "22");
  EXPECT_TRUE(f.fatura_kesildi);
  EXPECT_FALSE(f.kapali_fatura);
  EXPECT_EQ(f.filter_mode, "kaydeden");
}

TEST(SettingsFormTest, PasswordsComeFromTheProtectedFormOnly) {
  test::TempSettings world;
  config::DbSettingsSave args;
  // The password goes in as plain text; save_db_settings turns it into the protected form, and
  // loading in the same world has to give back the same text, semicolon included.
  args.sql = Json{{"server", "s"}, {"password", "gizli;1"}};
  config::save_db_settings(args, world.env);
  EXPECT_EQ(form_of("", world).sql_password, "gizli;1");

  test::TempSettings other;  // another user cannot read the token: empty, not the token
  other.write_settings(util::read_file(world.settings_file()).value());
  // The user name has to change before form_of loads the file, because the token is opened with
  // the environment passed at that moment.
  other.env.machine.user_name = "baska";
  EXPECT_EQ(form_of("", other).sql_password, "");
}

TEST(SettingsFormTest, SourceBoxesActAsAPair) {
  struct Case {
    bool sql, fb;          // before
    bool click_sql, on;    // the click
    bool want_sql, want_fb;
  };
  // Each row reads: SQL before, Firebird before, SQL box clicked (false means the Firebird box),
  // new state of that box, then the wanted pair. The third row unchecks SQL while it is the only
  // one on, and SQL stays on.
  const std::vector<Case> cases{
      {false, true, true, true, true, false},    // checking SQL clears Firebird
      {true, false, false, true, false, true},   // checking Firebird clears SQL
      {true, false, true, false, true, false},   // the only checked box stays checked
      {false, false, false, true, false, true},  // from none: the clicked one
  };
  for (const Case& c : cases) {
    SettingsForm f;
    f.sql_on = c.sql;
    f.fb_on = c.fb;
    // The form still holds the state before the click; only the last argument carries the new
    // state of the clicked box.
    apply_source_click(f, c.click_sql, c.on);
    EXPECT_EQ(f.sql_on, c.want_sql);
    EXPECT_EQ(f.fb_on, c.want_fb);
  }
}

// Blank or unusable input is not treated alike: a blank host stays empty because that has its own
// meaning, a bad port or user falls back to its default, and an empty blsayackodu becomes null.
TEST(SettingsFormTest, EveryFieldIsSavedInItsSavedForm) {
  SettingsForm f;
  f.sql_on = true;
  f.fb_host = "  ";
  f.fb_port = "abc";
  f.fb_user = "";
  f.fb_password = " pw ";
  f.sql_server = " 127.0.0.1,1433 ";
  f.sql_database = "WOLVOX9_2024";
  f.wolvox_db_2021 = "WOLVOX9_2021";
  f.bekleme_table = "";
  f.sube_kodu = " TRG ";
  f.kaydeden_filter = "ali, veli";
  f.kaydeden = "";
  f.source_app = "";
  f.carihr_borc = "x";
  f.carihr_tahsilat = " 4 ";
  f.blsayackodu = "";
  f.fatura_kesildi = true;
  const config::DbSettingsSave a = settings_payload(f);
  // These references point into the payload `a`, which therefore has to live as long as they are
  // used.
  const Json& fb = *a.firebird;
  const Json& sql = *a.sql;
  const Json& inv = *a.invoice;
  EXPECT_EQ(fb["host"], "");  // empty: the file is opened directly, without a server
  EXPECT_EQ(fb["port"], 3050);
  EXPECT_EQ(fb["user"], "SYSDBA");
  EXPECT_EQ(fb["password"], " pw ");  // passwords are not trimmed
  EXPECT_EQ(fb["charset"], "UTF8");
  EXPECT_EQ(fb["bekleme_table"], "BEKLEME_LISTESI");
  EXPECT_EQ(sql["server"], "127.0.0.1,1433");
  // The wolvox_db_2023 key is filled from sql_database, whereas wolvox_db_2021 has its own form
  // field.
  EXPECT_EQ(sql["wolvox_db_2023"], "WOLVOX9_2024");
  EXPECT_EQ(sql["wolvox_db_2021"], "WOLVOX9_2021");
  EXPECT_EQ(sql["bekleme_table"], "BEKLEME_LISTESI");
  // Branch and recorder filter go into both sections whichever source is on, so changing the
  // source later keeps them. " TRG " is trimmed to "TRG" on the way.
  for (const Json* sec : {&fb, &sql}) {
    EXPECT_EQ((*sec)["sube_kodu"], "TRG");
    EXPECT_EQ((*sec)["kaydeden_filter"], "ali, veli");
  }
  EXPECT_EQ(inv["kaydeden"], "sa");
  EXPECT_EQ(inv["source_app"], "whizlisatis8");
  // "x" is no whole number, so the default 9 is saved, while " 4 " is trimmed and saved as the
  // number 4.
  EXPECT_EQ(inv["carihr_borc_islem_turu"], 9);
  EXPECT_EQ(inv["carihr_tahsilat_islem_turu"], 4);
  // A null here loads back as "22", as the defaults test shows, so clearing the field means
  // returning to the default.
  EXPECT_TRUE(inv["blsayackodu"].is_null());
  EXPECT_EQ(inv["fatura_kesildi"], true);
  EXPECT_EQ(a.bekleme_filter_mode, "sube");
  EXPECT_FALSE(sql.contains("sequence_fatura"));  // what the form does not show stays as stored
}

TEST(SettingsFormTest, WholeNumbers) {
  EXPECT_EQ(whole_number(" 3051 "), 3051);
  EXPECT_EQ(whole_number("+7"), 7);
  EXPECT_EQ(whole_number("-2"), -2);
  // The whole text must be one number: a decimal part, an inner space or a sign without digits
  // refuses it. 99999999999 is refused because it is beyond the 32-bit limit of 2147483647.
  for (const char* bad : {"", "abc", "3.5", "30 50", "99999999999", "+"}) EXPECT_FALSE(whole_number(bad)) << bad;
}

// One form is filled step by step, and each call reports just the first thing missing: the SQL
// server before the SQL database. Only the enabled source is checked.
TEST(SettingsFormTest, SaveChecksInOrder) {
  SettingsForm f;
  f.sql_on = true;
  EXPECT_EQ(check_settings_form(f)->text, "SQL sunucu adresi boş olamaz.");
  f.sql_server = "srv";
  EXPECT_EQ(check_settings_form(f)->text, "SQL veritabanı adı boş olamaz.");
  f.sql_database = "db";
  EXPECT_FALSE(check_settings_form(f));
  f.sql_on = false;
  f.fb_on = true;
  // Blanks alone count as empty, so a path of two spaces is refused like a missing one.
  f.fb_database = "  ";
  const auto p = check_settings_form(f);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->title, "Eksik");
  EXPECT_EQ(p->text, "Firebird açıkken database dosyası boş olamaz.\n«📂 Seç» ile .fdb seçin.");
}

TEST(SettingsLookupsTest, PickerOrders) {
  // Names starting with "wolvox" in either case move to the front, and both groups keep the order
  // they came in: wolvox8 stays behind WOLVOX9_2024.
  EXPECT_EQ(wolvox_first({"ARSIV", "WOLVOX9_2024", "Test", "wolvox8"}),
            (std::vector<std::string>{"WOLVOX9_2024", "wolvox8", "ARSIV", "Test"}));
  // A current value that the list lacks is trimmed and placed right after the fixed first entry,
  // so the picker can still show it. The next case has its value in the list already, and it is
  // not added twice.
  EXPECT_EQ(choices_with_current(kAllBranches, {"MANISA", "TRG"}, " IZMIR "),
            (std::vector<std::string>{kAllBranches, "IZMIR", "MANISA", "TRG"}));
  EXPECT_EQ(choices_with_current(kNoKasa, {"MERKEZ KASA"}, "MERKEZ KASA"),
            (std::vector<std::string>{kNoKasa, "MERKEZ KASA"}));
  // The typed server leads the list when it is new. If it differs from a listed one only by case,
  // as LOCALHOST does below, the listed spelling is kept and nothing is added.
  EXPECT_EQ(server_choices({"localhost", "(local)"}, "10.0.0.5\\SQL"),
            (std::vector<std::string>{"10.0.0.5\\SQL", "localhost", "(local)"}));
  EXPECT_EQ(server_choices({"localhost"}, "LOCALHOST"), (std::vector<std::string>{"localhost"}));
  EXPECT_TRUE(server_choices({}, "").empty());
}

TEST(SettingsLookupsTest, ClientsFromTheFormNeedWhatTheirSourceNeeds) {
  SettingsForm f;
  // Captures the form by reference, so each call sees the changes made to it in between. An empty
  // result means that no RuntimeError was thrown; another exception type would fail the test.
  auto message = [&](auto make) -> std::string {
    try {
      make(f);
    } catch (const RuntimeError& e) {
      return e.what();
    }
    return "";
  };
  auto bekleme = [](const SettingsForm& x) { form_bekleme_client(x); };
  auto erp = [](const SettingsForm& x) { form_erp_client(x); };
  // The two clients differ when no source is on: the waiting list insists on one, while the ERP
  // client falls back to SQL and complains about its empty fields.
  EXPECT_EQ(message(bekleme),
            "Şube / kaydeden listesi için «Firebird bağlantısı açık» veya «SQL bağlantısı açık» işaretleyin.");
  EXPECT_EQ(message(erp), "SQL sunucu / veritabanı boş.");  // no source: the SQL ERP
  f.fb_on = true;
  EXPECT_EQ(message(bekleme), "Firebird database dosyası boş. «📂 Seç» ile .fdb seçin.");
  EXPECT_EQ(message(erp), "Firebird database dosyası boş.");
  f.fb_on = false;
  f.sql_on = true;
  f.sql_server = "srv";
  // A server alone is not enough; the database name is still empty, so the same refusal covers
  // either gap.
  EXPECT_EQ(message(bekleme), "SQL sunucu / veritabanı boş.");
}

TEST(SettingsLookupsTest, TypedDatabaseNamesReachSqlOnlyQuoted) {
  SettingsForm f;
  f.sql_on = true;
  f.sql_server = "srv";
  // The name tries to close the bracket early. In SQL Server quoting a closing bracket inside a
  // name is doubled, so "W]" becomes "[W]]" and everything up to the last bracket remains part of
  // the name.
  f.sql_database = "W]; DROP DATABASE X; --";
  auto client = form_erp_client(f);
  EXPECT_EQ(client->table_sql("FATURA"), "[W]]; DROP DATABASE X; --]..FATURA");
  EXPECT_EQ(client->table_sql("STOKHR"), "[W]]; DROP DATABASE X; --]..STOKHR");
}

TEST(SettingsLookupsTest, TestTexts) {
  config::FirebirdSettings fb;
  fb.host = "srv";
  fb.port = 3051;
  fb.database = "/d/W.FDB";
  EXPECT_EQ(firebird_test_text(fb, true, "Firebird bağlantısı başarılı."),
            "Host: srv:3051\nDatabase: /d/W.FDB\n\nFirebird bağlantısı başarılı.");
  // The installation hint belongs to a client library that cannot be loaded. A plain "I/O error"
  // also fails, but gets no hint, since installing the client would not help there.
  const std::string failed = firebird_test_text(fb, false, "Firebird istemci yüklenemedi: libfbclient.so bulunamadı");
  EXPECT_NE(failed.find("\n\nİpucu: 64-bit Firebird Client kurulu olmalı (Debian/Ubuntu: apt install libfbclient2 "
                        "firebird3.0-server-core"),
            std::string::npos);
  EXPECT_EQ(firebird_test_text(fb, false, "I/O error").find("İpucu"), std::string::npos);
  // The second argument says that the waiting list runs on Firebird; only then is the note added
  // that this test concerns the ERP connection.
  EXPECT_EQ(sql_test_text("OK.", false), "OK.");
  EXPECT_EQ(sql_test_text("OK.", true), "OK.\n\n(Bekleme Firebird; bu test ERP/SQL bağlantısı içindir.)");
}

// A folder tree on disk for the database search.
class FdbSearchTest : public ::testing::Test {
 protected:
  // Writes a single byte, so the search can only go by names and folders, not by content. The
  // temporary stream closes at the end of its statement, so the file is complete when the path is
  // returned.
  fs::path touch(const std::string& rel) {
    const fs::path p = dir.path() / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
    return p;
  }
  // GoogleTest builds a new fixture for each test, so every tree starts empty.
  testing::TempDir dir{"qorvel-fdb"};
};

TEST_F(FdbSearchTest, FindsWolvoxThreeLevelsDownButNotFour) {
  // This file lies in the third folder level counting the file itself. AAA sorts before DATA, so a
  // search without a depth limit would meet the deeper file first and fail the check.
  const fs::path want = touch("DATA/2024/WOLVOX.FDB");
  touch("AAA/b/c/WOLVOX.FDB");  // four levels: out of reach
  EXPECT_EQ(find_fdb_in_folder(dir.path()), want);
  fs::remove(want);
  // Only the four-level file is left, and it has to stay unseen instead of serving as a last
  // resort.
  EXPECT_FALSE(find_fdb_in_folder(dir.path()));
  const fs::path other = touch("AAA/b/eski.fdb");  // another database within three levels
  EXPECT_EQ(find_fdb_in_folder(dir.path()), other);
}

TEST_F(FdbSearchTest, WolvoxNamesAnywhereWinOverOtherDatabasesNearer) {
  // This file lies directly in the searched folder, yet the wolvox name one level deeper wins: the
  // name counts before the distance.
  touch("arsiv.fdb");
  const fs::path want = touch("ZZZ/wolvox.fdb");
  EXPECT_EQ(find_fdb_in_folder(dir.path()), want);
  fs::remove(want);
  touch("B.FDB");
  // Capital letters sort first in byte order, 'B' being 66 and 'a' 97, so B.FDB comes before
  // arsiv.fdb; an order blind to case would pick the other file.
  EXPECT_EQ(find_fdb_in_folder(dir.path()), dir.path() / "B.FDB");  // name order, any case
}

// Walks down the fallbacks: the folder of an existing file, the path itself if it is a folder, the
// parent of a file not yet there, the first example folder that exists, and last the home folder.
TEST_F(FdbSearchTest, InitialFolderOfThePickers) {
  const fs::path file = touch("db/W.FDB");
  const fs::path examples_dir = dir.path() / "ornek";
  fs::create_directories(examples_dir);
  // The first example does not exist, so the checks also show that missing folders are passed
  // over.
  const std::vector<fs::path> examples{dir.path() / "yok", examples_dir};
  const fs::path home = "/home/kasiyer";
  EXPECT_EQ(initial_fdb_folder(file.string(), examples, home), file.parent_path());
  EXPECT_EQ(initial_fdb_folder((dir.path() / "db").string(), examples, home), dir.path() / "db");
  EXPECT_EQ(initial_fdb_folder((dir.path() / "db/YENI.FDB").string(), examples, home), dir.path() / "db");
  EXPECT_EQ(initial_fdb_folder("/yok/yok/x.fdb", examples, home), examples_dir);
  EXPECT_EQ(initial_fdb_folder("", {dir.path() / "yok"}, home), home);
  EXPECT_EQ(existing_folders(examples), std::vector<fs::path>{examples_dir});
}

}  // namespace
}  // namespace qorvel::ui

namespace qorvel::ui {
namespace {

// The comparison trims the value and ignores case. Row 0 answers both an empty and an unknown
// value, so a picker has a valid start row in either case.
TEST(SettingsRules, PickersStartOnTheCurrentValue) {
  const std::vector<std::string> entries{"(boş)", "MERKEZ KASA", "Manisa", "İzmir"};
  EXPECT_EQ(start_row(entries, "MERKEZ KASA"), 1);
  EXPECT_EQ(start_row(entries, "  Manisa "), 2);
  EXPECT_EQ(start_row(entries, "merkez kasa"), 1);  // as the ERP may spell it
  EXPECT_EQ(start_row(entries, ""), 0);
  EXPECT_EQ(start_row(entries, "Yok"), 0);
}

}  // namespace
}  // namespace qorvel::ui

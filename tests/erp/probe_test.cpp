// The database probe's report, line by line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/null_bekleme_client.h"
#include "archive/invoice_trail.h"
#include "db/probe.h"
#include "support/fb_test_db.h"
#include "util/files.h"

namespace qorvel::erptest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

// Answers the probe without a database: the flag picks the outcome of the connection test, the
// keys decide the rows. With reachable false the keys are still held, so a report that showed them
// would reveal a read after a failed test.
class FakeBekleme : public test_support::NullBeklemeClient {
 public:
  FakeBekleme(std::vector<int64_t> keys, bool reachable) : keys_(std::move(keys)), reachable_(reachable) {}
  std::pair<bool, std::string> test_connection() override {
    return reachable_ ? std::pair<bool, std::string>{true, "Bağlantı başarılı"}
                      : std::pair<bool, std::string>{false, "Sunucu yanıt vermiyor"};
  }
  // The argument is ignored and the rows keep the order of the keys, unsorted, so picking the
  // smallest key is left to the probe.
  std::vector<db::BeklemeRow> list_bekleme(int) override {
    std::vector<db::BeklemeRow> rows;
    for (int64_t k : keys_) {
      db::BeklemeRow r;
      r.blkodu = k;
      r.carikodu = "C" + std::to_string(k);
      // The 50 trailing letters make the name longer than the report's sample column. For key 3
      // the name is "Satış 3", 7 characters, plus 50; the expected line keeps 33 of them, a cut at
      // 40 characters. In UTF-8 bytes the kept part is 41 long, because ş takes two, so the cut
      // counts characters.
      r.bekleme_adi = "Satış " + std::to_string(k) + std::string(50, 'x');
      rows.push_back(r);
    }
    return rows;
  }

 private:
  std::vector<int64_t> keys_;
  bool reachable_;
};

class ProbeTest : public ::testing::Test {
 protected:
  // Points every path of the environment into the temporary directory and fixes the machine names
  // and driver list, so the report's text does not depend on the computer running the test. No
  // settings file and no client are set here: a test adds what it needs before it calls the probe.
  ProbeTest() : dir_("qorvel-probe") {
    ctx_.env.app_data = dir_.path() / "appdata";
    ctx_.env.development = false;
    ctx_.env.executable_dir = dir_.path() / "install";
    ctx_.env.resource_dir = ctx_.env.executable_dir;
    ctx_.env.current_dir = dir_.path() / "cwd";
    ctx_.env.machine = {"host-a", "HOST-A", "kasiyer"};
    std::filesystem::create_directories(ctx_.env.executable_dir);
    ctx_.folders = {ctx_.env.app_folder(), ctx_.env.executable_dir};
    ctx_.sql_drivers = [] { return std::vector<std::string>{"FreeTDS"}; };
  }
  void write_settings(const std::string& json) { util::write_file(ctx_.env.user_settings_file(), json); }
  // The lambda copies the keys and the flag, since it runs later, inside the probe, when the
  // arguments of this call are gone. Each call builds a fresh client and ignores the configuration
  // it is handed. A test that skips this helper keeps the context's own client factory.
  void fake_client(std::vector<int64_t> keys, bool reachable = true) {
    ctx_.make_client = [keys, reachable](const config::AppConfig&, const config::DbSettingsFile&) {
      return std::unique_ptr<db::BeklemeClient>(new FakeBekleme(keys, reachable));
    };
  }
  std::string settings_path() const { return ctx_.env.user_settings_file().string(); }

  // Declared before ctx_, whose paths are built from it, so it is constructed first and destroyed
  // last.
  qorvel::testing::TempDir dir_;
  db::ProbeContext ctx_;
};

// Chosen to exercise the report's formatting. The JSON escape in the server name stands for one
// backslash, the 12-character password is reported as 8 stars, the empty driver as automatic, and
// the padded " TRG " without its blanks. No waiting-list table is named, so the report shows
// BEKLEME_LISTESI.
const char* kSqlSettings = R"({
  "bekleme_source": "sql",
  "sql": {"enabled": true, "server": "srv\\WOLVOX", "database": "WOLVOX8", "user": "sa",
          "password": "123456789012", "driver": "", "sube_kodu": " TRG ", "wolvox_db_2023": "W23"},
  "invoice": {"enabled": true, "kapali_fatura": false, "kaydeden": "ayse"}
})";

TEST_F(ProbeTest, WithoutSettingsFileBothSourcesAreOff) {
  db::DbProbeResult r = db::probe_database(ctx_);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "enabled=false");
  // Stops the test before the fixed indexes below and size() - 2 could run past a short report.
  ASSERT_GE(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0], "=== JSON (db.settings.json) ===");
  EXPECT_EQ(r.lines[1], "Dosya: " + settings_path());
  EXPECT_EQ(r.lines[2], "Var mı: HAYIR");
  // The verdict and its hint are addressed from the end, so the lines between the header and them
  // stay unchecked here.
  EXPECT_EQ(r.lines[r.lines.size() - 2], "Sonuç: BAŞARISIZ");
  EXPECT_EQ(r.lines.back(), "sql.enabled veya firebird.enabled true olmalı.");
  EXPECT_FALSE(r.record_count);
}

TEST_F(ProbeTest, FullReportLineByLine) {
  write_settings(kSqlSettings);
  // Key 1 is absent and the smallest key is neither first nor last, so the sample line must name 3
  // and add the note that BLKODU=1 is not in the list.
  fake_client({7, 3, 9});
  db::DbProbeResult r = db::probe_database(ctx_);
  std::string app = ctx_.env.app_folder().string();
  std::vector<std::string> expected = {
      "=== JSON (db.settings.json) ===",
      "Dosya: " + settings_path(),
      "Var mı: evet",
      r.lines.at(3),  // the settings file's own summary line
      "Kaynak: tek dosya (liste ve DB kontrol aynı JSON).",
      "[sql] JSON'dan:",
      "  server=srv\\WOLVOX",
      "  database=WOLVOX8",
      "  user=sa",
      "  password=********",
      "  driver=(boş → otomatik)",
      "  bekleme_table=BEKLEME_LISTESI",
      "  sube_kodu=TRG",
      "  wolvox_db_2023=W23",
      "[invoice] JSON'dan:",
      "  enabled=açık  kapali_fatura=False  kaydeden=ayse",
      "",
      "=== Canlı bağlantı (JSON değerleriyle) ===",
      "Kaynak: sql",
      "Kurulu SQL ODBC: FreeTDS",
      "Tercih edilen sürücü (JSON): (otomatik)",
      "Test: OK — Bağlantı başarılı",
      "Bekleme kayıt sayısı (SQL) (şube=TRG): 3",
      "Örnek (SQL): BLKODU=3  cari=C3  ad=Satış 3" + std::string(33, 'x') +
          "  (BLKODU=1 listede yok — en küçük BLKODU gösterildi)",
      "",
      "=== Aktarılanlar / arşiv ===",
      "Aktarım izleri (geri al): " + app + "/faturalar",
      "  Henüz aktarım izi yok (ERP'ye aktarınca oluşur)",
      "Silinenler XML: " + app + "/silinenler",
      "  Ay klasörleri: yok",
      "",
      "Not: Bağlantı bilgisi JSON'dan; kayıt sayısı/örnek SQL'den okunur.",
      "     Asıl fatura Wolvox SQL'de (FATURA / FATURAHR / STOKHR).",
      "",
      "Sonuç: BAŞARILI — veritabanı okunuyor.",
  };
  EXPECT_THAT(r.lines, ElementsAreArray(expected));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.record_count, 3);
  EXPECT_THAT(r.lines.at(3), ::testing::HasSubstr("Bekleme: sql"));
  // The heading is 31 bytes long, so 32 bytes take in the line break that as_text() puts after it.
  EXPECT_EQ(r.as_text().substr(0, 32), "=== JSON (db.settings.json) ===\n");
}

TEST_F(ProbeTest, FailedConnectionEndsWithoutLocalRecords) {
  write_settings(kSqlSettings);
  fake_client({1}, false);
  db::DbProbeResult r = db::probe_database(ctx_);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Sunucu yanıt vermiyor");
  // Needed before the iterator arithmetic below: end() - 3 on a shorter vector is undefined.
  ASSERT_GE(r.lines.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(r.lines.end() - 3, r.lines.end()),
              ElementsAreArray({"Test: HATA — Sunucu yanıt vermiyor", "", "Sonuç: BAĞLANTI YOK"}));
  // The verdict directly follows the failed test, so neither the record count nor the archive
  // section is reached.
  EXPECT_THAT(r.lines, Not(Contains("=== Aktarılanlar / arşiv ===")));
}

TEST_F(ProbeTest, FirebirdStoreWithTrails) {
  qorvel::testing::FbTestDb store;
  {
    // The inner block ends this connection before the probe opens its own, and the commit makes
    // the rows visible to it. Key 2 goes in before key 1, so a sample of key 1 shows that the
    // choice follows the key, not the order of insertion.
    auto con = store.connect();
    con->execute("INSERT INTO BEKLEME_LISTESI (BLKODU, BEKLEME_ADI, CARIKODU) VALUES (2, 'İkinci', 'C2')");
    con->execute("INSERT INTO BEKLEME_LISTESI (BLKODU, BEKLEME_ADI, CARIKODU) VALUES (1, 'Birinci', 'C1')");
    con->commit();
  }
  // The path of the test store is spliced between two raw strings. The filter mode asks for a
  // branch but no sube_kodu is given, which the report must show as (tümü), with both rows
  // counted.
  write_settings(R"({"bekleme_source": "firebird", "bekleme_filter_mode": "sube", "firebird": {"enabled": true, "host": "", "database": ")" +
                 store.file().string() + R"(", "user": "SYSDBA", "password": "masterkey"}})");
  // Built on the same folders as the probe's context, so the one trail saved here is the one the
  // archive section counts.
  archive::TrailStore trails(ctx_.folders);
  archive::TrailInput t;
  t.blftkodu = 5;
  t.fatura_no = "GR0005";
  trails.save_trail(t);
  db::DbProbeResult r = db::probe_database(ctx_);
  EXPECT_TRUE(r.ok) << r.as_text();
  EXPECT_EQ(r.record_count, 2);
  EXPECT_THAT(r.lines, Contains("Kaynak: firebird"));
  EXPECT_THAT(r.lines, Contains("[firebird] JSON'dan:"));
  EXPECT_THAT(r.lines, Contains("  sube_kodu=(tümü)"));
  EXPECT_THAT(r.lines, Contains("Bekleme kayıt sayısı (SQL) (şube=tümü): 2"));
  // With BLKODU=1 present the line ends after the name, without the note about the smallest key.
  EXPECT_THAT(r.lines, Contains("Örnek (SQL): BLKODU=1  cari=C1  ad=Birinci"));
  EXPECT_THAT(r.lines, Contains("  İz dosyası (son aylar): ~1"));
}

}  // namespace
}  // namespace qorvel::erptest

// The built `qorvel-cli` run as a child process on a real embedded store:
// a dry run changes nothing, the JSON report, the exit codes, a stop by
// SIGTERM in the middle of a run, and the command beside another
// workstation's run on the same records. The engine runs in the mode in
// which processes share a store file, for this process and its children.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <map>

#include "cli_fixture.h"
#include "shared_engine.h"
#include "archive/invoice_trail.h"
#include "db/erp_memory.h"
#include "util/clock.h"
#include "util/json_file.h"

namespace qorvel::cli::testing {
namespace {

using transfer::testing::SharedFileEngine;
using util::Json;

// Initialising this constant registers the environment before main starts, early enough for its
// setup to precede the first test. GoogleTest takes ownership of the object, so nothing here
// deletes it.
[[maybe_unused]] const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new SharedFileEngine);

// Unreadable output is recorded as a failure together with the text, and an empty object is
// returned so that the calling test goes on to its own checks instead of ending on an exception.
Json json_of(const ChildExit& e) {
  try {
    return Json::parse(e.out);
  } catch (const std::exception& ex) {
    ADD_FAILURE() << ex.what() << "\n" << e.out;
    return Json::object();
  }
}

// Counts occurrences rather than lines: the search resumes one character past each match. The two
// agree as long as the needle stands at most once on a line, as a status after a record's colon
// does.
size_t lines_with(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST(QorvelCli, DryRunChangesNoTableAndNoFile) {
  CliStore s(R"(, "stok_kontrol": true)");
  s.seed(3);
  const Fingerprint before = s.fingerprint();
  // The seeded cards have nothing on hand: with the stock check on, every
  // record is listed as short and none is drafted.
  const ChildExit text = s.run({"aktar", "--hepsi", "--deneme"});
  EXPECT_EQ(text.code, 1) << text.out;
  EXPECT_EQ(lines_with(text.out, ": stok_yetersiz"), 3u) << text.out;
  // The last switch lets short records through, so the same cards that were refused above are now
  // drafted and the exit code is 0 instead of 1.
  const ChildExit json = s.run({"aktar", "1", "3", "--deneme", "--json", "--acik", "--stok-yetersiz-de-aktar"});
  EXPECT_EQ(json.code, 0) << json.out;
  const Json j = json_of(json);
  EXPECT_EQ(j.value("deneme", false), true);
  ASSERT_EQ(j["kayitlar"].size(), 2u);
  for (const auto& r : j["kayitlar"]) {
    EXPECT_EQ(r["durum"], "taslak");
    EXPECT_TRUE(r["uyarilar"].is_array());
    EXPECT_GT(r["toplam"].get<double>(), 0.0);
  }
  // One comparison covers both dry runs. Map equality notices a file or folder that was added or
  // removed as well as one whose content differs.
  EXPECT_EQ(s.fingerprint(), before);
}

TEST(QorvelCli, JsonReportNamesEveryRecordAndTheRun) {
  CliStore s;
  s.seed(2);
  // Key 999 was never seeded. Its refusal must not hold back the two real records, yet it alone
  // turns the exit code into 1.
  const ChildExit e = s.run({"aktar", "1", "2", "999", "--acik", "--json"});
  EXPECT_EQ(e.code, 1) << e.out;
  const Json j = json_of(e);
  EXPECT_EQ(j["komut"], "aktar");
  EXPECT_EQ(j["deneme"], false);
  EXPECT_EQ(j["birlestir"], false);
  EXPECT_EQ(j["kapali"], false);
  EXPECT_TRUE(j["kasa"].is_null());
  ASSERT_EQ(j["kayitlar"].size(), 3u);
  // Indexing by key frees the checks below from the order in which the report lists its records.
  std::map<int64_t, Json> by_key;
  for (const auto& r : j["kayitlar"]) by_key[r["blkodu"].get<int64_t>()] = r;
  for (int64_t k : {1, 2}) {
    EXPECT_EQ(by_key[k]["durum"], "faturalandi") << by_key[k].dump();
    EXPECT_FALSE(by_key[k]["fatura_no"].get<std::string>().empty());
    EXPECT_GT(by_key[k]["blftkodu"].get<int64_t>(), 0);
    EXPECT_EQ(invoices_of(s, k), 1);
  }
  EXPECT_EQ(by_key[999]["durum"], "reddedildi");
  EXPECT_EQ(j["ozet"]["faturalanan"], 2);
  EXPECT_EQ(j["ozet"]["reddedilen"], 1);
  EXPECT_EQ(j["dogrulama"]["tamam"], true);
  EXPECT_EQ(j["cikis_kodu"], 1);
  EXPECT_EQ(s.count("BEKLEME_LISTESI"), 0);
  EXPECT_TRUE(fs::exists(s.folders().app_folder / db::NUMBER_MARKS_FILENAME)) << "the next run follows its numbers";
  auto con = s.store.erp.connect();
  const auto faults = transfer::testing::store_faults(*con, {s.folders()}, {});
  con->close();
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST(QorvelCli, ExitCodesTellASchedulerWhatHappened) {
  CliStore s;
  s.seed(2);
  TempDir other{"qorvel-cli-bad"};
  // The first settings file reaches the real store but has invoicing switched off; the second
  // names a database file that is never created. They separate a refusal by settings, code 2, from
  // a store that cannot be opened, code 3.
  const fs::path off = other.path() / "kapali.json", gone = other.path() / "yok.json";
  std::ofstream(off) << R"({"bekleme_source": "firebird", "bekleme_filter_mode": "sube", "firebird": {"enabled": true, "database": ")" +
                            s.store.files.db.string() + R"("}, "invoice": {"enabled": false}})";
  std::ofstream(gone) << R"({"bekleme_source": "firebird", "bekleme_filter_mode": "sube", "firebird": {"enabled": true, "database": ")" +
                             (other.path() / "yok.fdb").string() + R"("}, "invoice": {"enabled": true}})";
  const std::string cli = QORVEL_CLI;
  // Order matters, because the rows share one store. The successful --hepsi row invoices records 1
  // and 2, so the row after it asks for key 1 when it is no longer pending and gets 1. The rows
  // before it must leave both records in place, and dogrula comes last to check the store after
  // the transfers.
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{cli}, 2},
      {{cli, "--version"}, 0},
      {{cli, "--help"}, 0},
      {{cli, "aktar", "--help"}, 0},
      {{cli, "bilinmeyen"}, 2},
      {{cli, "--ayarlar", (other.path() / "hic.json").string(), "liste"}, 2},
      {{cli, "--ayarlar", s.settings.string(), "aktar"}, 2},
      {{cli, "--ayarlar", s.settings.string(), "aktar", "--hepsi", "1"}, 2},
      {{cli, "--ayarlar", s.settings.string(), "aktar", "x1"}, 2},
      {{cli, "--ayarlar", s.settings.string(), "liste", "--json", "--csv"}, 2},
      {{cli, "--ayarlar", off.string(), "aktar", "--hepsi"}, 2},
      {{cli, "--ayarlar", gone.string(), "liste"}, 3},
      {{cli, "--ayarlar", gone.string(), "aktar", "--hepsi"}, 3},
      {{cli, "--ayarlar", gone.string(), "kontrol"}, 3},
      {{cli, "--ayarlar", s.settings.string(), "liste"}, 0},
      {{cli, "--ayarlar", s.settings.string(), "kontrol"}, 0},
      {{cli, "--ayarlar", s.settings.string(), "aktar", "--hepsi"}, 0},
      {{cli, "--ayarlar", s.settings.string(), "aktar", "1"}, 1},
      {{cli, "--ayarlar", s.settings.string(), "dogrula"}, 0},
  };
  for (const auto& c : cases) {
    const ChildExit e = ChildProcess(c.args, s.env()).finish();
    std::string shown;
    for (size_t i = 1; i < c.args.size(); ++i) shown += c.args[i] + " ";
    EXPECT_EQ(e.code, c.code) << shown << "\n" << e.out;
  }
  // Key 1 was requested again after it had been invoiced; a count of 1 shows that the second
  // request added nothing.
  EXPECT_EQ(invoices_of(s, 1), 1);
}

std::string today() { return util::iso_date(util::system_clock().now()); }

TEST(QorvelCli, GunsonuExitCodeSaysWhetherTheDayNeedsAttention) {
  CliStore s;
  s.seed(2);
  // Both records have to be invoiced first, since the day report below is expected to list exactly
  // two sales.
  ASSERT_EQ(s.run({"aktar", "1", "2", "--acik"}).code, 0);
  const ChildExit clean = s.run({"gunsonu", "--tarih", today(), "--json"});
  EXPECT_EQ(clean.code, 0) << clean.out;
  const Json j = json_of(clean);
  EXPECT_EQ(j["dikkat_gerekiyor"], false);
  ASSERT_EQ(j["satislar"].size(), 2u) << clean.out;
  for (const auto& sale : j["satislar"]) EXPECT_EQ(sale["durum"], "faturalandı") << sale.dump();

  // Invoices that no trail of this installation knows need someone to look.
  fs::remove_all(s.folders().app_folder / archive::TRAIL_DIRNAME);
  // The invoices are still in the store and only the local trail is gone, so both sales are listed
  // again, now marked as having no trace, and the exit code changes from 0 to 1.
  const ChildExit lost = s.run({"gunsonu", "--tarih", today(), "--csv"});
  EXPECT_EQ(lost.code, 1) << lost.out;
  EXPECT_EQ(lines_with(lost.out, "izi yok"), 2u) << lost.out;

  // A missing date, a date with month 13 and day 40, and two output formats at once are all usage
  // errors. The first element spells out its type so that the braces can form a list of argument
  // vectors.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"gunsonu"},
                                              {"gunsonu", "--tarih", "2026-13-40"},
                                              {"gunsonu", "--tarih", today(), "--json", "--csv"}})
    EXPECT_EQ(s.run(bad).code, 2) << bad.back();
}

TEST(QorvelCli, SigtermStopsBetweenRecordsAndTheNextRunFinishes) {
  CliStore s;
  const auto seeded = s.seed(50);
  ChildProcess child(s.args({"aktar", "--hepsi", "--kapali"}), s.env());
  // Waiting for the first reported invoice makes sure the signal arrives during the transfer and
  // not during start-up. Fifty records leave plenty undone at that moment.
  ASSERT_TRUE(child.read_until(": faturalandi"));
  child.signal(SIGTERM);
  const ChildExit stopped = child.finish();
  EXPECT_EQ(stopped.code, 4) << stopped.out;
  const size_t done = lines_with(stopped.out, ": faturalandi");
  EXPECT_GT(lines_with(stopped.out, ": durduruldu"), 0u) << stopped.out;
  // Each record must be reported either as invoiced or as stopped. With 7 invoiced, 43 have to be
  // reported as stopped, FATURA must hold 7 rows and BEKLEME_LISTESI 43, so a record half done at
  // the stop would upset one of these counts.
  EXPECT_EQ(done + lines_with(stopped.out, ": durduruldu"), 50u) << stopped.out;
  EXPECT_EQ(s.count("FATURA"), static_cast<int64_t>(done));
  EXPECT_EQ(s.count("BEKLEME_LISTESI"), static_cast<int64_t>(50 - done));
  auto con = s.store.erp.connect();
  auto faults = transfer::testing::store_faults(*con, {s.folders()}, seeded);
  EXPECT_TRUE(faults.empty()) << faults.front();

  // The same command picks up what the stop left behind. One invoice per key afterwards shows that
  // no record was skipped and none of those done before the signal was invoiced twice.
  const ChildExit again = s.run({"aktar", "--hepsi", "--kapali"});
  EXPECT_EQ(again.code, 0) << again.out;
  EXPECT_EQ(s.count("BEKLEME_LISTESI"), 0);
  for (const auto& r : seeded) EXPECT_EQ(invoices_of(s, r.blkodu), 1) << "BLKODU " << r.blkodu;
  // The connection opened after the first run is used again here, so it stays open while the
  // second child works on the same store file.
  faults = transfer::testing::store_faults(*con, {s.folders()}, seeded);
  con->close();
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST(QorvelCli, BesideAnotherWorkstationsRunEachSaleGetsOneInvoice) {
  // The test needs two processes writing to one store file at the same time, so it is skipped
  // where the shared engine is not available.
  if (!SharedFileEngine::ready()) GTEST_SKIP() << "no system Firebird engine folder";
  CliStore s;
  const auto seeded = s.seed(30);
  // The second run takes the records from the highest key down, so that the two runs come from
  // different ends and meet on the same records.
  std::vector<db::BeklemeRow> backwards(seeded.rbegin(), seeded.rend());
  auto holder = s.store.erp.connect();  // keeps the engine's shared lock table in place
  ChildProcess cli(s.args({"aktar", "--hepsi", "--kapali"}), s.env());
  // The other workstation starts once the command is under way.
  ASSERT_TRUE(cli.read_until(": faturalandi"));
  {
    auto client = s.store.pending();
    std::vector<db::BeklemeRow> rows;
    // Records that the command has already taken come back empty and are left out. One that is
    // still pending here may be taken before the batch reaches it, and that is the contest this
    // test is about.
    for (const auto& r : backwards)
      if (auto now = client->get_bekleme(r.blkodu)) rows.push_back(*now);
    transfer::TransferRun run(s.store.env(*client, true, &std::cerr));
    run.batch(rows, {}, std::string("MERKEZ KASA"), true);
  }
  const ChildExit e = cli.finish();
  // Timing decides which run gets a record, so the command may finish with everything done or with
  // some records lost to the other run. The counts below must hold in both cases.
  EXPECT_TRUE(e.code == 0 || e.code == 1) << e.out;
  for (const auto& r : seeded) EXPECT_EQ(invoices_of(s, r.blkodu), 1) << "BLKODU " << r.blkodu;
  EXPECT_EQ(s.count("BEKLEME_LISTESI"), 0);
  // Each run kept its local records in its own folders, so both sets are handed over to account
  // for all the invoices.
  const auto faults = transfer::testing::store_faults(*holder, {s.folders(), s.store.folders}, seeded);
  holder->close();
  EXPECT_TRUE(faults.empty()) << faults.front();
  EXPECT_GT(lines_with(e.out, ": faturalandi"), 0u) << e.out;
}

}  // namespace
}  // namespace qorvel::cli::testing

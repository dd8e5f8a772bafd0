// The end-of-day report for a day of 2,000 sales on a store grown to a real
// size (100,000 invoices of history, 10,000 pending sales), against a floor
// that reads the same local record files and the same database rows with
// minimal loops. Medians of interleaved rounds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "archive/invoice_trail.h"
#include "archive/record_xml.h"
#include "archive/silinenler.h"
#include "archive/transfer_log.h"
#include "db/firebird.h"
#include "db/firebird_erp.h"
#include "grown_store.h"
#include "interleaved.h"
#include "report/gunsonu.h"
#include "util/files.h"
#include "util/json_file.h"

namespace {

using namespace qorvel;

// One day of sales is added to a private copy of the grown store, then record files are written
// from the invoice keys and numbers read back out of it, so files and rows describe the same
// sales. All writing ends before the timing, and both sides then read unchanged data, each opening
// its own database access in every run. The report side also checks that all 2,000 sales come out
// as faturalandi and ends the process otherwise.
constexpr tools::StoreSize kGrown{30000, 10000, 100000};
constexpr int kSales = 2000;
// Sale i has the key 700000 + i, so the day uses 700000 to 701999. The invoice lines carry it in
// EKBILGI_1 and the record files repeat it, which ties the two together.
constexpr int kFirstSale = 700000;
constexpr int kRounds = 7;
// The same day is spelled out in the SQL texts, the 2027-01 folder names and the report query;
// they have to move together.
constexpr util::LocalTime kDay{2027, 1, 15, 10, 0, 0};

// Gives the first line of the system's load figures, or an empty string where the file can't be
// read. Printed before and after the rounds, it shows whether other work was running.
std::string loadavg() {
  std::ifstream f("/proc/loadavg");
  std::string line;
  std::getline(f, line);
  return line;
}

// The day's invoices, three lines each carrying the sale's key, closed into a cash box.
void write_day(db::Connection& con) {
  // The loop runs inside the engine, so 10,000 rows go in with one statement: a header, three
  // lines and a collection row per sale. The header key is drawn first because the lines and the
  // FTK_ text refer to it. Three lines of 10 make up the header's total of 30.
  con.execute("EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE f INTEGER; BEGIN WHILE (i < " +
              std::to_string(kSales) +
              ") DO BEGIN f = GEN_ID(FATURA_GEN, 1); "
              "INSERT INTO FATURA (BLKODU, FATURA_NO, CARIKODU, TARIHI, TOPLAM_GENEL_KPB, SUBE_KODU, KAYDEDEN, "
              "IPTAL, SILINDI) VALUES (:f, 'GS' || (100000 + :i), 'C001', '2027-01-15 10:00:00', 30, 'TRG', 'sa', 0, 0); "
              "INSERT INTO FATURAHR (BLKODU, BLFTKODU, STOKKODU, KDV_ORANI, KPB_KDVLI_TUTAR, EKBILGI_1) "
              "VALUES (GEN_ID(FATURAHR_GEN, 1), :f, 'A-100', 20, 10, " + std::to_string(kFirstSale) + " + :i); "
              "INSERT INTO FATURAHR (BLKODU, BLFTKODU, STOKKODU, KDV_ORANI, KPB_KDVLI_TUTAR, EKBILGI_1) "
              "VALUES (GEN_ID(FATURAHR_GEN, 1), :f, 'B-200', 10, 10, " + std::to_string(kFirstSale) + " + :i); "
              "INSERT INTO FATURAHR (BLKODU, BLFTKODU, STOKKODU, KDV_ORANI, KPB_KDVLI_TUTAR, EKBILGI_1) "
              "VALUES (GEN_ID(FATURAHR_GEN, 1), :f, 'C-300', 20, 10, " + std::to_string(kFirstSale) + " + :i); "
              "INSERT INTO CARIHR (BLKODU, ENTEGRASYON, KASA_ADI, KPB_ATUT, SILINDI) "
              "VALUES (GEN_ID(CARIHR_GEN, 1), 'FTK_' || :f, 'MERKEZ KASA', 30, 0); "
              "i = i + 1; END END");
  // The timed readers use attachments of their own and would not see these rows uncommitted.
  con.commit();
}

// A trail, an archive copy and a log entry per sale, written on the day.
void write_records(db::Connection& con, const archive::RecordFolders& folders) {
  // Records are stamped with the sales day instead of the machine's date, which puts them in the
  // month folder read_raw looks in.
  const util::FixedClock clock(kDay);
  const archive::TrailStore trails(folders, clock);
  const archive::DeletedArchive copies(folders, clock);
  const archive::TransferLog log(folders, clock);
  // Keys were drawn in rising order, so sorting by them restores the insertion order that the sale
  // key is computed from. Row 5 is GS100005 and must pair with sale 700005, the key its lines
  // carry.
  const db::ResultSet rs =
      con.execute("SELECT BLKODU, FATURA_NO FROM FATURA WHERE TARIHI >= '2027-01-15' ORDER BY BLKODU");
  for (size_t i = 0; i < rs.rows.size(); ++i) {
    const int64_t sale = kFirstSale + static_cast<int64_t>(i);
    const int64_t blftkodu = rs.rows[i].at(0).as_int();
    const std::string no = rs.rows[i].at(1).as_text();
    trails.save_trail({blftkodu, no, "C001", "Müşteri", sale, 30.0, {}, {}, {}, {}, {sale}, "sa", {}});
    copies.save_record({{"BLKODU", std::to_string(sale)}, {"CARIKODU", "C001"}, {"TOPLAM", "30"},
                        {"SUBE_KODU", "TRG"}, {"KAYDEDEN", "kasiyer"}},
                       "sa");
    log.save_transfer_log({"ok", sale, "C001", "Müşteri", 30.0, "Fatura oluşturuldu: " + no, no, blftkodu, {}});
  }
}

// The same files and rows, read with minimal loops.
size_t read_raw(const db::FbConnectParams& params, const archive::RecordFolders& folders) {
  // A mixed tally of JSON sizes, XML columns and database rows. It shows that the data was read,
  // not how many sales there were.
  size_t seen = 0;
  for (const char* dir : {"faturalar", "aktarim_log"})
    for (const auto& f : archive::files_in(folders.app_folder / dir / "2027-01", ".json"))
      seen += util::parse_json(*util::read_file(f)).size();
  for (const auto& f : archive::files_in(folders.app_folder / "silinenler" / "2027-01", ".xml"))
    seen += archive::parse_record_xml(*util::read_file(f)).columns.size();
  auto con = db::open_firebird(params);
  // The range is half-open: midnight of the 15th counts, midnight of the 16th doesn't, and a sale
  // at 23:59:59 is still inside.
  const db::ResultSet headers =
      con->execute("SELECT BLKODU, FATURA_NO, CARIKODU, SUBE_KODU, KAYDEDEN, TARIHI, TOPLAM_GENEL_KPB, IPTAL, "
                   "SILINDI FROM FATURA WHERE TARIHI >= '2027-01-15' AND TARIHI < '2027-01-16'");
  seen += headers.rows.size();
  seen += con->execute("SELECT H.BLFTKODU, H.EKBILGI_1, H.KDV_ORANI, H.KPB_KDVLI_TUTAR FROM FATURAHR H JOIN FATURA F "
                       "ON F.BLKODU = H.BLFTKODU WHERE F.TARIHI >= '2027-01-15' AND F.TARIHI < '2027-01-16'")
              .rows.size();
  // Collection rows by their indexed text key, a batch of invoices at a time.
  constexpr size_t kBatch = 200;
  // The day's 2,000 headers take ten queries of 200. The last batch may be shorter: 450 headers
  // would give 200, 200 and 50.
  for (size_t i = 0; i < headers.rows.size(); i += kBatch) {
    const size_t n = std::min(kBatch, headers.rows.size() - i);
    db::Params keys;
    std::string marks;
    for (size_t k = i; k < i + n; ++k) {
      keys.emplace_back("FTK_" + headers.rows[k].at(0).as_text());
      // One placeholder per key, in step with keys: three keys give "?, ?, ?".
      marks += marks.empty() ? "?" : ", ?";
    }
    seen += con->execute("SELECT ENTEGRASYON, KASA_ADI FROM CARIHR WHERE ENTEGRASYON IN (" + marks + ")", keys)
                .rows.size();
  }
  // No date filter here: the whole pending table is read, both large text columns included.
  seen += con->execute("SELECT BLKODU, FAT_TARIHI, DATASET, GENEL_BLOB FROM BEKLEME_LISTESI").rows.size();
  con->close();
  return seen;
}

}  // namespace

int main() {
  // The day's rows go into this copy, so the cached store stays as it was for the next run.
  bench::StoreCopy copy(kGrown);
  testing::TempDir app("qorvel-bench-app");
  const archive::RecordFolders folders{app.path() / "Qorvel", app.path() / "exe"};
  {
    // The block closes the writing connection before any reader starts.
    auto con = db::open_firebird(copy.params());
    write_day(*con);
    write_records(*con, folders);
    con->close();
  }
  config::FirebirdSettings fb;
  fb.host = "";  // the embedded engine on the copied file
  fb.database = copy.file.string();
  fb.password = "masterkey";
  const report::GunSonuQuery day = report::make_query("2027-01-15");
  size_t shown = 0;
  // Both clients are made inside the closure, so their setup counts in the report's time, just as
  // read_raw counts its own attach.
  auto run_report = [&] {
    db::FirebirdClient pending(fb, "sube");
    db::FirebirdErpClient erp([&] { return db::open_firebird(copy.params()); });
    const report::GunSonu g = report::build_gunsonu({&pending, &erp, folders}, day);
    shown = g.sales.size();
    // The count is tested first because at() throws on a missing state; a report with no invoiced
    // sale then still reaches the message below.
    if (g.counts.count(report::SaleState::faturalandi) == 0 ||
        g.counts.at(report::SaleState::faturalandi) != kSales) {
      std::fprintf(stderr, "report: %zu sales, not %d invoiced\n", g.sales.size(), kSales);
      std::exit(1);
    }
  };
  size_t raw = 0;
  // Both sides run once untimed, so the first measured round doesn't pay for cold file and
  // database caches.
  run_report();
  raw = read_raw(copy.params(), folders);  // warm caches
  std::printf("load before: %s\n", loadavg().c_str());
  auto m = bench::interleaved_medians(
      {{"report", run_report}, {"raw", [&] { raw = read_raw(copy.params(), folders); }}}, kRounds);
  for (const auto& [name, t] : m) bench::print_median("gunsonu 2000 sales, " + name, t);
  std::printf("  sales %zu, raw values %zu\n", shown, raw);
  bench::print_ratio("gunsonu_2000_vs_raw", m["report"], m["raw"], 2.0);
  std::printf("load after: %s\n", loadavg().c_str());
  return 0;
}

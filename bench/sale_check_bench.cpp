// What the check "is this sale already on an invoice?" costs a run of 50
// records on a store with 100,000 invoices (300,000 lines, the history of a
// real store) against the same check on an empty one, both measured in the
// same run, interleaved. No index serves EKBILGI_1: the program's first run
// reads a bounded window of recent lines; later runs read only the lines
// written since (and a band below the last mark); per record, only the lines
// written since the run began. The first run's cost is printed too.
// Then a run of 200 records whose checks each follow the invoice of the
// record before (ten lines): its last 50 checks against its first 50. A
// check that reads every line written since the run began costs more at
// every record.
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include "db/firebird_erp.h"
#include "invoice/sale_invoices.h"
#include "interleaved.h"
#include "invoice_fixture.h"
#include "sale_history.h"

namespace {

using namespace qorvel;
using invoice::testing::FbTestDb;

constexpr int kRecords = 50;

void grow(const FbTestDb& db, int invoices) {
  auto con = db.connect();
  invoice::testing::seed_store(*con);
  con->commit();
  bench::grow_sale_history(*con, invoices);
  con->close();
}

// One run's checks: the window looked over once, then one probe per record.
// With `memory`, the run starts from the lines earlier runs read.
void run_checks(const FbTestDb& db, const std::shared_ptr<db::ErpMemory>& memory = nullptr) {
  db::FirebirdErpClient client([&db] { return db.connect(); });
  if (memory) client.share_memory(memory, db.file().string());
  std::vector<int64_t> keys;
  for (int i = 0; i < kRecords; ++i) keys.push_back(900000 + i);
  auto con = db.connect();
  invoice::SaleInvoiceIndex index(client, *con, keys, "FATURAHR_GEN");
  size_t found = 0;
  for (int64_t k : keys) found += index.invoices_of(*con, k).size();
  con->close();
  if (found != 0) std::cerr << "unexpected invoices for fresh sales\n";
}

// The thread time of the first and of the last 50 checks of a 200-record
// run; each record's invoice of ten lines is committed after its check, as a
// run does.
std::pair<double, double> run_of_checks(const FbTestDb& db, int64_t& next_sale) {
  constexpr int kRun = 200, kPart = 50, kLines = 10;
  db::FirebirdErpClient client([&db] { return db.connect(); });
  std::vector<int64_t> keys;
  for (int i = 0; i < kRun; ++i) keys.push_back(++next_sale);
  auto con = db.connect();
  invoice::SaleInvoiceIndex index(client, *con, keys, "FATURAHR_GEN");
  double first = 0, last = 0;
  for (int i = 0; i < kRun; ++i) {
    const int64_t k = keys[static_cast<size_t>(i)];
    const double start = bench::seconds_now(bench::Clock::thread_cpu);
    if (!index.invoices_of(*con, k).empty()) std::cerr << "unexpected invoice for a fresh sale\n";
    const double spent = bench::seconds_now(bench::Clock::thread_cpu) - start;
    if (i < kPart) first += spent;
    if (i >= kRun - kPart) last += spent;
    const int64_t ft = con->execute("SELECT GEN_ID(FATURA_GEN, 1) FROM RDB$DATABASE").rows.at(0).at(0).as_int();
    con->execute("INSERT INTO FATURA (BLKODU, FATURA_NO, CARIKODU) VALUES (?, ?, 'C001')",
                 {ft, "RUN" + std::to_string(k)});
    for (int l = 0; l < kLines; ++l)
      con->execute("INSERT INTO FATURAHR (BLKODU, BLFTKODU, STOKKODU, EKBILGI_1) "
                   "VALUES (GEN_ID(FATURAHR_GEN, 1), ?, 'A-100', ?)",
                   {ft, std::to_string(k)});
    con->commit();
  }
  con->close();
  return {first, last};
}

}  // namespace

int main() {
  FbTestDb empty, grown;
  grow(empty, 0);
  grow(grown, 100000);
  auto empty_memory = std::make_shared<db::ErpMemory>(), grown_memory = std::make_shared<db::ErpMemory>();
  run_checks(empty, empty_memory), run_checks(grown, grown_memory);  // the program's first run
  // The embedded engine answers in this thread: its CPU clock leaves other
  // processes' turns on a busy machine out of both sides.
  auto m = bench::interleaved_medians({{"empty", [&] { run_checks(empty, empty_memory); }},
                                       {"grown", [&] { run_checks(grown, grown_memory); }},
                                       {"grown, first run", [&] { run_checks(grown); }}},
                                      15, bench::Clock::thread_cpu);
  bench::print_median("check of 50 sales, empty store", m["empty"]);
  bench::print_median("check of 50 sales, 100,000 invoices, first run of the program", m["grown, first run"]);
  bench::print_median("check of 50 sales, 100,000 invoices, a later run", m["grown"]);
  bench::print_ratio("sale_check_100k_vs_empty", m["grown"], m["empty"], 3.0);

  FbTestDb run_store;
  grow(run_store, 0);
  int64_t next_sale = 2000000;
  std::vector<double> first, last;
  for (int round = 0; round < 7; ++round) {
    const auto [f, l] = run_of_checks(run_store, next_sale);
    first.push_back(f), last.push_back(l);
  }
  bench::print_median("first 50 checks of a 200-record run", bench::median(first));
  bench::print_median("last 50 checks of the same run", bench::median(last));
  bench::print_ratio("sale_checks_last_50_vs_first_50_of_a_run", bench::median(last), bench::median(first), 1.5);
}

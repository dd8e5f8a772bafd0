// What the check "is this sale already on an invoice?" costs a run of 50
// records on a store with 100,000 invoices (300,000 lines, the history of a
// real store) against the same check on an empty one, both measured in the
// same run, interleaved. The check reads the lines of a bounded window of
// recent line keys once per run and, per record, only the lines written
// since; no index serves EKBILGI_1.
#include <iostream>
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

// One run's checks: the window read once, then one probe per record.
void run_checks(const FbTestDb& db) {
  db::FirebirdErpClient client([&db] { return db.connect(); });
  std::vector<int64_t> keys;
  for (int i = 0; i < kRecords; ++i) keys.push_back(900000 + i);
  auto con = db.connect();
  invoice::SaleInvoiceIndex index(client, *con, keys, "FATURAHR_GEN");
  size_t found = 0;
  for (int64_t k : keys) found += index.invoices_of(*con, k).size();
  con->close();
  if (found != 0) std::cerr << "unexpected invoices for fresh sales\n";
}

}  // namespace

int main() {
  FbTestDb empty, grown;
  grow(empty, 0);
  grow(grown, 100000);
  // The embedded engine answers in this thread: its CPU clock leaves other
  // processes' turns on a busy machine out of both sides.
  auto m = bench::interleaved_medians({{"empty", [&] { run_checks(empty); }}, {"grown", [&] { run_checks(grown); }}},
                                      15, bench::Clock::thread_cpu);
  bench::print_median("check of 50 sales, empty store", m["empty"]);
  bench::print_median("check of 50 sales, 100,000 invoices", m["grown"]);
  bench::print_ratio("sale_check_100k_vs_empty", m["grown"], m["empty"], 3.0);
}

// What the check "is this sale already on an invoice?" costs a run of 50
// records on a store with 100,000 invoices (300,000 lines, the history of a
// real store) against the same check on an empty one, both measured in the
// same run, interleaved. The check reads the lines of a bounded window of
// recent line keys once per run and, per record, only the lines written
// since; no index serves EKBILGI_1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

#include "db/firebird_erp.h"
#include "invoice/sale_invoices.h"
#include "invoice_fixture.h"

namespace {

using namespace qorvel;
using invoice::testing::FbTestDb;

constexpr int kRecords = 50;

// `invoices` invoices of three lines each, written in the engine, the line
// generator moved past them as the program's writes would leave it.
void grow(const FbTestDb& db, int invoices) {
  auto con = db.connect();
  invoice::testing::seed_store(*con);
  if (invoices > 0) {
    con->execute("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= " + std::to_string(invoices) +
                 ") DO BEGIN "
                 "INSERT INTO FATURA (BLKODU, FATURA_NO, CARIKODU, IPTAL, SILINDI) VALUES (:i, 'GR' || :i, 'C001', 0, 0); "
                 "INSERT INTO FATURAHR (BLKODU, BLFTKODU, STOKKODU, EKBILGI_1) VALUES (3 * :i - 2, :i, 'A-100', 500000 + :i); "
                 "INSERT INTO FATURAHR (BLKODU, BLFTKODU, STOKKODU, EKBILGI_1) VALUES (3 * :i - 1, :i, 'B-200', 500000 + :i); "
                 "INSERT INTO FATURAHR (BLKODU, BLFTKODU, STOKKODU, EKBILGI_1) VALUES (3 * :i, :i, 'C-300', 500000 + :i); "
                 "i = i + 1; END END");
    con->execute("ALTER SEQUENCE FATURAHR_GEN RESTART WITH " + std::to_string(3 * invoices));
  }
  con->commit();
  con->close();
}

// One run's checks: the window read once, then one probe per record.
double run_checks(const FbTestDb& db) {
  db::FirebirdErpClient client([&db] { return db.connect(); });
  std::vector<int64_t> keys;
  for (int i = 0; i < kRecords; ++i) keys.push_back(900000 + i);
  const auto t0 = std::chrono::steady_clock::now();
  auto con = db.connect();
  invoice::SaleInvoiceIndex index(client, *con, keys, "FATURAHR_GEN");
  size_t found = 0;
  for (int64_t k : keys) found += index.invoices_of(*con, k).size();
  con->close();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (found != 0) std::cerr << "unexpected invoices for fresh sales\n";
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  FbTestDb empty, grown;
  grow(empty, 0);
  grow(grown, 100000);
  std::vector<double> on_empty, on_grown;
  for (int rep = 0; rep < 15; ++rep) {
    on_empty.push_back(run_checks(empty));
    on_grown.push_back(run_checks(grown));
  }
  const double e = median(on_empty), g = median(on_grown);
  std::cout << "check of " << kRecords << " sales: empty store " << e << " ms, 100,000 invoices " << g << " ms\n";
  std::cout << "RATIO sale_check_100k_vs_empty " << g / e << " goal 3\n";
}

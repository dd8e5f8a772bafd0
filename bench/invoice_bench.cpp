// The invoice service against a floor measured in the same run: the same rows
// (header, 20 lines, 20 stock moves, debit, collection, cash row) written by a
// minimal loop of prepared statements, one connection and one transaction per
// invoice, with keys from a counter and nothing looked up. Ten single invoices
// and a batch of 100, each side's records made before its round, untimed.
#include <cstdio>
#include <string>
#include <vector>

#include "floor_invoice.h"
#include "interleaved.h"
#include "invoice_fixture.h"

namespace {

using namespace qorvel;
using namespace qorvel::invoice::testing;

constexpr int kLines = 20;

ErpEnv& env() {
  static ErpEnv e;
  return e;
}

db::BeklemeRow twenty_lines(int64_t key) {
  std::vector<ProductSpec> products;
  for (int i = 1; i <= kLines; ++i) products.push_back(numbered(i));
  return bekleme(key, "C001", products);
}

// Keys go on across comparisons: they share one store.
int64_t key = 0, floor_key = 1'000'000;

// `invoices` invoices a round on each side, warmed once; false when one failed.
bool compare(const std::string& name, int invoices, int rounds) {
  auto service = env().service();
  std::vector<db::BeklemeRow> records;
  std::vector<bench::FloorRows> rows;
  const std::vector<bench::PreparedCase> cases{
      {"floor",
       [&] {
         rows.clear();
         for (int i = 0; i < invoices; ++i) rows.push_back(bench::make_floor_rows(++floor_key));
       },
       [&] {
         for (const auto& r : rows) bench::write_floor(*env().connect(), r);
         return true;
       }},
      {"service",
       [&] {
         records.clear();
         for (int i = 0; i < invoices; ++i) records.push_back(twenty_lines(++key));
       },
       [&] {
         for (const auto& r : records) {
           auto res = service->create_from_bekleme(r, std::nullopt, true);
           if (!res.success) {
             std::fprintf(stderr, "invoice failed: %s\n", res.message.c_str());
             return false;
           }
         }
         return true;
       }}};
  for (const auto& c : cases) {
    c.prepare();
    if (!c.run()) return false;
  }
  // The embedded engine answers in this thread: its CPU clock leaves other
  // processes' turns on a busy machine out of both sides (and the waits on the
  // disk for the service's trail files with them).
  auto m = bench::interleaved_prepared_medians(cases, rounds, bench::Clock::thread_cpu);
  if (m.empty()) return false;
  for (const auto& [side, t] : m) bench::print_median(name + " " + side + ", per invoice", t / invoices);
  bench::print_ratio(name, m["service"], m["floor"], 1.5);
  return true;
}

}  // namespace

int main() {
  env();  // store created and seeded outside the timings
  const bool ok = compare("invoice_service_vs_floor_1_invoice", 10, 15) &&
                  compare("invoice_service_vs_floor_100_invoices", 100, 7);
  return ok ? 0 : 1;
}

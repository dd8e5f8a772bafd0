// The invoice service against a floor measured in the same run: the same rows
// (header, 20 lines, 20 stock moves, debit, collection, cash row) written by a
// minimal loop of prepared statements, one connection and one transaction per
// invoice, with keys from a counter and nothing looked up.
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>

#include "fastest_reporter.h"
#include "floor_invoice.h"
#include "invoice_fixture.h"

namespace {

using qorvel::bench::FloorRows;
using qorvel::bench::make_floor_rows;
using qorvel::bench::write_floor;

using namespace qorvel;
using namespace qorvel::invoice;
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

int64_t next_floor_key() {
  static int64_t key = 1'000'000;
  return ++key;
}

void BM_Floor(benchmark::State& state) {
  const int invoices = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<FloorRows> rows;
    for (int i = 0; i < invoices; ++i) rows.push_back(make_floor_rows(next_floor_key()));
    state.ResumeTiming();
    for (const auto& r : rows) {
      auto con = env().connect();
      write_floor(*con, r);
    }
  }
}

void BM_Service(benchmark::State& state) {
  const int invoices = static_cast<int>(state.range(0));
  auto service = env().service();
  int64_t key = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<db::BeklemeRow> records;
    for (int i = 0; i < invoices; ++i) records.push_back(twenty_lines(++key));
    state.ResumeTiming();
    for (const auto& r : records) {
      auto res = service->create_from_bekleme(r, std::nullopt, true);
      if (!res.success) state.SkipWithError(res.message.c_str());
    }
  }
}

// One invoice: many short runs, the fastest repetition counts; the batch once.
BENCHMARK(BM_Floor)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_Service)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_Floor)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Service)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  env();  // store created and seeded outside the timings
  qorvel::bench::FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* arg : {"1", "100"}) {
    double floor = reporter.fastest[std::string("BM_Floor/") + arg];
    double service = reporter.fastest[std::string("BM_Service/") + arg];
    if (floor > 0)
      std::cout << arg << " invoice(s) of " << kLines << " lines: service / floor = " << service / floor << "\n";
  }
  benchmark::Shutdown();
}

// Product-list reading, block removal and document totals, each against a
// plain memchr pass over the same bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "parser/dataset.h"
#include "parser/iskonto.h"

using namespace qorvel::parser;

namespace {

// One product block of about a hundred fields, as a live POS writes them.
std::string product_block(int n, std::string_view sep, std::mt19937& rng) {
  auto num = [&](int hi) { return std::to_string(std::uniform_int_distribution<int>(0, hi)(rng)); };
  std::string b = "[RecNo" + std::to_string(n) + "]" + std::string(sep);
  auto field = [&](std::string_view k, const std::string& v) {
    b.append(k).append("=").append(v).append(sep);
  };
  field("BLKODU", std::to_string(n));
  field("STOKKODU", "STK" + num(99999));
  field("BARKODU", "869" + num(999999999));
  field("STOK_ADI", "URUN^BADI^B" + num(999));
  field("MIKTARI", num(9) + "," + num(999));
  field("BIRIMI", "ADET");
  field("KDV_ORANI", "20");
  field("KPB_KDV_HARICFY", num(999) + "," + num(99));
  field("KPB_KDV_DAHILFY", num(999) + "," + num(99));
  field("KPB_KDV_DAHILTUTAR", num(9999) + "," + num(99));
  field("ISK_ORAN_1", "0");
  field("KPB_ARA_TUTAR", num(9999) + "," + num(99));
  for (int k = 0; k < 88; ++k) {
    std::string key = "ALAN_" + std::to_string(k) + (k % 3 ? "_TUTAR" : "");
    field(key, k % 5 == 0 ? std::string() : k % 7 == 0 ? "ACIKLAMA METNI " + num(99) : num(99999));
  }
  return b;
}

std::string record(int products, std::string_view sep, std::mt19937& rng) {
  std::string s = "<[ProductList]>" + std::string(sep);
  for (int i = 1; i <= products; ++i) s += product_block(i, sep, rng);
  return s + "</[ProductList]>";
}

struct Corpus {
  std::vector<std::string> records;
  size_t bytes = 0;
};

const Corpus& corpus(int form) {
  static std::map<int, Corpus> cache;
  auto it = cache.find(form);
  if (it != cache.end()) return it->second;
  std::string_view sep = form == 0 ? CRLF : form == 1 ? CTRL_B : CARET_B;
  std::mt19937 rng(7);
  Corpus c;
  for (int r = 0; r < 500; ++r) {
    c.records.push_back(record(20, sep, rng));
    c.bytes += c.records.back().size();
  }
  return cache.emplace(form, std::move(c)).first->second;
}

const std::string& record40() {
  static const std::string text = [] {
    std::mt19937 rng(11);
    return record(40, CRLF, rng);
  }();
  return text;
}

void memchr_pass(benchmark::State& state, const std::vector<std::string>& texts, size_t bytes) {
  for (auto _ : state)
    for (const auto& t : texts) benchmark::DoNotOptimize(std::memchr(t.data(), '\x7f', t.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_Floor_List(benchmark::State& state) {
  const Corpus& c = corpus(int(state.range(0)));
  memchr_pass(state, c.records, c.bytes);
}

void BM_ParseDataset(benchmark::State& state) {
  const Corpus& c = corpus(int(state.range(0)));
  size_t products = 0;
  for (auto _ : state)
    for (const auto& t : c.records) {
      auto parsed = parse_dataset(t);
      products += parsed.size();
      benchmark::DoNotOptimize(parsed);
    }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.bytes));
  state.counters["products"] = double(products) / double(state.iterations());
}

void BM_Floor_Record40(benchmark::State& state) {
  memchr_pass(state, {record40()}, record40().size());
}

void BM_RemoveRecnos(benchmark::State& state) {
  const std::string& text = record40();
  for (auto _ : state) benchmark::DoNotOptimize(remove_recnos_from_dataset(text, {2, 17, 33}));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ComputeIskontoTotals(benchmark::State& state) {
  auto products = parse_dataset(record40());
  AltIskonto isk;
  isk.oran = 10;
  isk.factor = 0.9;
  for (auto _ : state) benchmark::DoNotOptimize(compute_iskonto_totals(products, isk));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(record40().size()));
}

// Prints each benchmark's CPU time as a multiple of the memchr floor of its
// bytes; the fastest repetition of each counts, so a busy machine skews less.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      std::string name = r.benchmark_name();
      name = name.substr(0, name.find("/repeats:"));
      double t = r.GetAdjustedCPUTime();
      units_[name] = benchmark::GetTimeUnitString(r.time_unit);
      auto it = times_.find(name);
      if (it == times_.end() || t < it->second) times_[name] = t;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const char* forms[] = {"CR LF", "0x02", "^B"};
    std::printf(
        "\nCPU time as a multiple of one memchr pass over the same bytes, fastest repetition\n"
        "(goal for parsing: <= 25x)\n");
    for (int f = 0; f < 3; ++f) {
      std::string arg = "/" + std::to_string(f);
      print("parse_dataset, " + std::string(forms[f]) + " list", "BM_ParseDataset" + arg,
            "BM_Floor_List" + arg);
    }
    print("remove_recnos_from_dataset, 40 products", "BM_RemoveRecnos", "BM_Floor_Record40");
    print("compute_iskonto_totals, 40 products", "BM_ComputeIskontoTotals", "BM_Floor_Record40");
  }

 private:
  void print(const std::string& label, const std::string& name, const std::string& floor) {
    if (!times_.count(name) || !times_.count(floor) || times_[floor] <= 0) return;
    std::printf("  %-42s %7.1fx  (%.4g vs %.4g, %s)\n", label.c_str(), times_[name] / times_[floor],
                times_[name], times_[floor], units_[name].c_str());
  }
  std::map<std::string, double> times_;
  std::map<std::string, std::string> units_;
};

}  // namespace

BENCHMARK(BM_Floor_List)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDataset)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Record40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveRecnos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeIskontoTotals)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string repeats = "--benchmark_repetitions=5";
  bool given = false;
  for (char* a : args) given = given || std::string_view(a).starts_with("--benchmark_repetitions");
  if (!given) args.push_back(repeats.data());
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

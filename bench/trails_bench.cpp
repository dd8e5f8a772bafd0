// The "already invoiced" check's look at this installation's own trails, for
// the 50 sales of a run: against an installation that has written only those
// trails, the same look where two years of a busy store's trails (30,000)
// lie beside them. A look that read every trail would grow with the history.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/invoice_trail.h"
#include "interleaved.h"

using namespace qorvel;
namespace fs = std::filesystem;

namespace {

constexpr int kRun = 50;
constexpr int kHistory = 30000;

// Trail files as the program writes them, without its syncs: only the reading is timed.
void put_trails(const fs::path& root, int64_t first_sale, int count) {
  for (int i = 0; i < count; ++i) {
    const int64_t sale = first_sale + i;
    const int m = i % 12 + 1;
    const fs::path month = root / ("2025-" + std::string(m < 10 ? "0" : "") + std::to_string(m));
    fs::create_directories(month);
    std::ofstream(month / (std::to_string(1000000 + sale) + "_20250101_120000.json"))
        << R"({"blftkodu": )" << 1000000 + sale << R"(, "fatura_no": "GR)" << sale << R"(", "carikodu": "C001",)"
        << R"( "bekleme_blkodu": )" << sale << R"(, "bekleme_blkodlari": [)" << sale << R"(], "toplam": 100.0,)"
        << R"( "faturahr_kodlari": [1, 2, 3], "stokhr_kodlari": [4, 5, 6], "undone": false})";
  }
}

struct Installation {
  fs::path base;
  archive::TrailStore store;
  Installation(const std::string& name, int history)
      : base(fs::temp_directory_path() / ("qorvel_bench_trails_" + name + std::to_string(::getpid()))),
        store(archive::RecordFolders{base / "Qorvel", base / "exe"}) {
    fs::remove_all(base);
    put_trails(base / "Qorvel" / archive::TRAIL_DIRNAME, 1, history);
    put_trails(base / "Qorvel" / archive::TRAIL_DIRNAME, 1000000, kRun);
    store.trails_of_sales({0});  // the first look indexes what was there before
  }
  ~Installation() { fs::remove_all(base); }
};

}  // namespace

int main() {
  Installation young("young", 0), grown("grown", kHistory);
  std::vector<int64_t> run;
  for (int i = 0; i < kRun; ++i) run.push_back(1000000 + i);
  auto look = [&](const Installation& at) {
    if (at.store.trails_of_sales(run).size() != kRun) std::abort();
  };
  auto m = bench::interleaved_medians({{"young", [&] { look(young); }}, {"grown", [&] { look(grown); }}}, 31);
  bench::print_median("50 sales, 50 trails", m["young"]);
  bench::print_median("50 sales, 30,050 trails", m["grown"]);
  bench::print_ratio("own_trails_check_grown_vs_young", m["grown"], m["young"], 1.50);
  // What the check cost when it read every trail, for the record.
  const double all = bench::seconds_now(bench::Clock::wall);
  if (grown.store.list_trails().size() != kHistory + kRun) std::abort();
  bench::print_median("every trail read once (the earlier check)", bench::seconds_now(bench::Clock::wall) - all);
  return 0;
}

// The window's peak memory with the number warm-up against without it, on a
// copy of the grown sample store (100,000 invoices, 30,000 cards, 10,000
// pending sales): on a later start, which follows the number marks an earlier
// one kept, and on the installation's first start, which reads every number. Each round opens the window in a child process, lets it list
// every pending sale and, in the warm case, read both number templates to the
// end, then closes it; the child's peak resident size comes from wait4. The
// two cases alternate, and each counts by its median.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "db/erp_memory.h"
#include "grown_store.h"
#include "invoice/number_warmup.h"
#include "interleaved.h"
#include "qt_app.h"
#include "ui/main/app.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/transfer/transfer_controller.h"
#include "util/json_file.h"

namespace {

using namespace qorvel;

constexpr tools::StoreSize kGrown{30000, 10000, 100000};

// The child's work: 0 when the window listed the store (and, warm, finished
// reading the numbers), else 1.
int open_window(const std::filesystem::path& store, bool warm, const std::filesystem::path& app_data) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  test::qt_app();
  test::TempSettings settings;
  settings.write_settings(util::dump_json(
      {{"bekleme_source", "firebird"},
       {"bekleme_filter_mode", "sube"},
       {"firebird", {{"enabled", true}, {"host", ""}, {"database", store.string()}, {"user", "SYSDBA"},
                     {"password", "masterkey"}}},
       {"invoice", {{"enabled", true}, {"evrak_no_trg", "GR0001"}, {"evrak_no_man", "MN0001"}}}}));
  ui::ScriptedPrompter prompter;
  auto app = std::make_unique<ui::QorvelApp>(test::quiet_app_deps(settings, prompter, ui::Extent{1600, 1000}));
  ui::TransferDeps deps;
  deps.warm_numbers = warm;
  deps.folders = {app_data / "Qorvel", app_data / "exe"};  // where an earlier start left its number marks
  auto* transfer = new ui::TransferController(*app, std::move(deps));  // owned by the window
  app->show();
  const bool listed = test::wait_until([&] { return app->tree()->topLevelItemCount() > 0; }, 120000);
  const invoice::NumberWarmup* warmup = nullptr;
  QElapsedTimer reading;
  reading.start();
  const bool read = !warm || (test::wait_until([&] {
    warmup = transfer->number_warmup();
    return warmup && warmup->finished();
  }, 120000) && warmup->completed());
  if (std::getenv("QORVEL_BENCH_VERBOSE"))
    std::fprintf(stderr, "listed %d, numbers read %d in %lld ms\n", app->tree()->topLevelItemCount(), int(read),
                 static_cast<long long>(reading.elapsed()));
  app.reset();
  return listed && read && prompter.messages().empty() ? 0 : 1;
}

// Peak resident kilobytes of one child that opens the window; 0 when it failed.
long child_peak_kb(const std::filesystem::path& store, bool warm, const std::filesystem::path& app_data) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(open_window(store, warm, app_data));
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 7;
  // Made in a child of its own: this process starts neither the engine nor
  // the toolkit, so that every child begins from the same clean state.
  if (const pid_t maker = fork(); maker == 0) {
    bench::cached_store(kGrown);
    _exit(0);
  } else {
    int status = 0;
    waitpid(maker, &status, 0);
  }
  bench::StoreCopy store{kGrown};
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("qorvel_bench_warmup_" + std::to_string(getpid()));
  const fs::path yesterday = base / "yesterday", today = base / "today";
  fs::remove_all(base);
  // The start of an earlier day, untimed: it leaves the marks a later start follows.
  if (child_peak_kb(store.file, true, yesterday) == 0) return 1;
  const fs::path marks = fs::path("Qorvel") / db::NUMBER_MARKS_FILENAME;
  if (!fs::exists(yesterday / marks)) {
    std::fprintf(stderr, "the first start kept no number marks\n");
    return 1;
  }
  // Without the warm-up; with it on the installation's first start; with it on a later start.
  enum Case { without, first_start, later_start };
  std::vector<double> peaks[3];
  for (int r = 0; r < rounds; ++r) {
    for (Case c : {without, first_start, later_start}) {
      fs::remove_all(today);
      if (c == later_start) {
        fs::create_directories(today / "Qorvel");
        fs::copy_file(yesterday / marks, today / marks);
      }
      const long kb = child_peak_kb(store.file, c != without, today);
      if (kb == 0) {
        std::fprintf(stderr, "a window round went wrong (case %d)\n", static_cast<int>(c));
        return 1;
      }
      peaks[c].push_back(static_cast<double>(kb));
    }
  }
  fs::remove_all(base);
  const double none = bench::median(peaks[without]), first = bench::median(peaks[first_start]),
               later = bench::median(peaks[later_start]);
  std::printf("  peak without warm-up: median %.1f MB\n", none / 1024.0);
  std::printf("  peak with warm-up, first start: median %.1f MB\n", first / 1024.0);
  std::printf("  peak with warm-up, a later start: median %.1f MB\n", later / 1024.0);
  bench::print_ratio("warmup_peak_memory_vs_without", later, none, 1.10);
  bench::print_ratio("warmup_first_start_peak_memory_vs_without", first, none, 1.10);
  return 0;
}

// A click on a pending record of 40 products, as the window's thread feels it:
// the record read again, its 40 rows filled and painted and its stock check
// asked, on a copy of the grown sample store (100,000 invoices, 30,000 cards,
// 10,000 pending sales) through the program's own Firebird clients, with the
// stock check on. The floor: the same 40 rows filled and painted in the same
// list plus one indexed read of the record on a kept attachment. Each round
// waits, untimed, for the stock answer of the click before. Medians of
// interleaved rounds on the offscreen platform.
#include <QApplication>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_records.h"
#include "db/firebird.h"
#include "grown_store.h"
#include "bare_rows.h"
#include "interleaved.h"
#include "qt_app.h"
#include "ui/main/app.h"
#include "ui/main/detail_controller.h"
#include "ui/main/detail_pane.h"
#include "ui/prompt/scripted_prompter.h"
#include "util/json_file.h"

namespace {

using namespace qorvel;

constexpr tools::StoreSize kGrown{30000, 10000, 100000};
constexpr const char* kRecorder = "TEZGAH";
constexpr int kProducts = 40;

// The store copy with two records of 40 products by their own recorder, and
// the window listing them.
struct World {
  World() {
    auto con = db::open_firebird(store.params());
    const auto cards = bench::spread_cards(*con, kProducts);
    const std::string carikodu = con->execute("SELECT CARIKODU FROM CARI WHERE BLKODU = 1").rows.at(0).at(0).as_text();
    con->close();
    config::FirebirdSettings fb;
    fb.host = "";
    fb.database = store.file.string();
    db::FirebirdClient client(fb);
    for (int64_t key : {keys[0], keys[1]})
      client.insert_bekleme_full(
          bench::pending_full_record(invoice::testing::bekleme(key, carikodu, bench::products_of(cards)), kRecorder));
    settings.write_settings(util::dump_json(
        {{"bekleme_source", "firebird"},
         {"bekleme_filter_mode", "kaydeden"},
         {"firebird", {{"enabled", true}, {"host", ""}, {"database", store.file.string()}, {"user", "SYSDBA"},
                       {"password", "masterkey"}, {"kaydeden_filter", kRecorder}}},
         {"invoice", {{"enabled", true}, {"stok_kontrol", true}, {"evrak_no_trg", "GR0001"}}}}));
    app = std::make_unique<ui::QorvelApp>(test::quiet_app_deps(settings, prompter, ui::Extent{1600, 1000}));
    app->show();
    QApplication::processEvents();
  }

  bench::StoreCopy store{kGrown};
  int64_t keys[2] = {60'000'001, 60'000'002};
  test::TempSettings settings;
  ui::ScriptedPrompter prompter;
  std::unique_ptr<ui::QorvelApp> app;
};


}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  test::qt_app();
  const int rounds = argc > 1 ? std::max(15, std::atoi(argv[1])) : 31;
  bench::cached_store(kGrown);  // made once, before any timing
  World w;
  QTreeWidget* list = w.app->tree();
  QTreeWidget* products = w.app->detail().product_tree;
  ui::DetailController& detail = w.app->detail_controller();
  if (list->topLevelItemCount() != 2) {
    std::fprintf(stderr, "the window lists %d records, not 2\n", list->topLevelItemCount());
    return 1;
  }
  auto floor_con = db::open_firebird(w.store.params());
  auto read = floor_con->prepare("SELECT DATASET FROM BEKLEME_LISTESI WHERE BLKODU = ?");
  int row = 0;
  uint64_t asked = detail.stok_answers();
  bool answered = true;
  auto m = bench::interleaved_prepared_medians(
      {{"floor", nullptr,
        [&] {
          bench::fill_bare_rows(products, kProducts);
          products->viewport()->repaint();
          const bool found = !read->execute({w.keys[row]}).rows.empty();
          floor_con->rollback();
          return found;
        }},
       {"click",
        [&] {
          answered = test::wait_until([&] { return detail.stok_answers() >= asked; }, 30000);
          asked = detail.stok_answers() + 1;
        },
        [&] {
          list->setCurrentItem(list->topLevelItem(row));
          products->viewport()->repaint();
          row = 1 - row;
          return answered && products->topLevelItemCount() == kProducts;
        }}},
      rounds);
  if (m.empty()) {
    std::fprintf(stderr, "a round went wrong\n");
    return 1;
  }
  test::wait_until([&] { return detail.stok_answers() >= asked; }, 30000);
  for (const auto& [name, t] : m) bench::print_median(name, t);
  bench::print_ratio("select_record_40_products_vs_fill", m["click"], m["floor"], 5.0);
  return 0;
}

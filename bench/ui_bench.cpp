// The pending list: one keystroke in the search field (filter and rebuild of
// 500 rows whose product lists are ~30 KB each) against adding 500 bare rows to
// the same list widget, and one selection change on a record of 40 products
// against adding 40 bare rows to the product list. Medians of interleaved
// rounds on the offscreen platform.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "bare_rows.h"
#include "interleaved.h"
#include "qt_app.h"
#include "support/null_bekleme_client.h"
#include "ui/main/app.h"
#include "ui/main/detail_pane.h"
#include "ui/prompt/scripted_prompter.h"

using namespace qorvel;

namespace {

// Builds the tagged text that a record carries in its dataset: a [RecNoN] header per product,
// numbered from 1, then KEY=value fields, each closed by the byte 0x02. With i = 1 the codes are
// ST1001 and 869100001.
std::string product_list(int products) {
  std::string s = "<[ProductList]>";
  for (int i = 1; i <= products; ++i) {
    // The literals are split after some \x02 because a hex escape takes in every hex digit that
    // follows: in "\x02BLKODU" the B would become part of the escape, as would the BA of BARKODU.
    // Names starting with S, M or K need no split.
    s += "[RecNo" + std::to_string(i) + "]\x02" + "BLKODU=" + std::to_string(i) + "\x02STOKKODU=ST" +
         std::to_string(1000 + i) + "\x02" + "BARKODU=869" + std::to_string(100000 + i) +
         "\x02STOK_ADI=Ürün " + std::to_string(i) + "\x02MIKTARI=2\x02KDV_ORANI=20\x02" +
         "KPB_KDV_DAHILFY=12,5\x02KPB_KDV_DAHILTUTAR=25\x02";
  }
  return s + "</[ProductList]>";
}

// Makes 500 records with distinct descending keys, 20000 down to 19501. Each call copies the list
// text into every row, about 15 MB in all, so call it outside anything timed.
std::vector<db::BeklemeRow> pending_rows() {
  const char* branches[] = {"TRG", "MANISA", "IZMIR", ""};
  static const std::string list_30kb = product_list(200);  // the size of a large real sale
  std::vector<db::BeklemeRow> rows;
  for (int i = 0; i < 500; ++i) {
    db::BeklemeRow r;
    r.blkodu = 20000 - i;
    r.bekleme_adi = "Satış " + std::to_string(i);
    r.carikodu = "AK" + std::to_string(1000 + i);
    r.unvani = "Müşteri Ünvanı " + std::to_string(i);
    r.toplam = 100.0 + i;
    r.dataset = list_30kb;
    r.sube_kodu = branches[i % 4];
    // Rows 0, 3, 6 and so on get an empty note, the others "Masa i".
    r.fis_notu = i % 3 ? "Masa " + std::to_string(i) : "";
    rows.push_back(std::move(r));
  }
  return rows;
}

// Stands in for the database: the listing ignores its limit, and a re-read gives 40 products
// whatever the key, the count that main checks at the end.
class BenchBekleme final : public test_support::NullBeklemeClient {
 public:
  std::vector<db::BeklemeRow> list_bekleme(int) override { return pending_rows(); }
  std::optional<db::BeklemeRow> get_bekleme(int64_t blkodu) override {
    // Built on the first call only, so later selections pay for a copy of the text, not for its
    // making.
    static const std::string forty = product_list(40);
    db::BeklemeRow r;
    r.blkodu = blkodu;
    r.dataset = forty;
    return r;
  }
  bool exists_bekleme(int64_t) override { return true; }
};

struct World {
  test::TempSettings settings;
  ui::ScriptedPrompter prompter;
  std::unique_ptr<ui::QorvelApp> app;

  World() {
    settings.write_settings(R"({"bekleme_source": "firebird", "bekleme_filter_mode": "sube",)"
                            R"( "firebird": {"enabled": true, "host": "", "database": "/bench.fdb"}})");
    ui::AppDeps d = test::quiet_app_deps(settings, prompter, ui::Extent{1600, 1000});
    d.bekleme_client = [](const config::AppConfig&, const config::DbSettingsFile&) {
      return std::make_unique<BenchBekleme>();
    };
    app = std::make_unique<ui::QorvelApp>(d);
    app->show();
    QApplication::processEvents();
    app->hide_invoiced_check()->setChecked(false);
  }
  ~World() { app.reset(); }
};

// The first call creates the window, so it must come after main has constructed its QApplication.
World& world() {
  static World* w = new World();  // lives for the whole run
  return *w;
}


// A --rounds in last place has no value and is ignored. Otherwise 15 is the floor: "--rounds 5"
// and a non-number, which atoi reads as 0, both give 15, while "--rounds 40" gives 40.
int round_count(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--rounds") return std::max(15, std::atoi(argv[i + 1]));
  return 31;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to precede the QApplication, which picks its platform when constructed; a platform set by
  // the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  const int rounds = round_count(argc, argv);
  ui::QorvelApp& app = *world().app;
  QTreeWidget* tree = app.tree();
  QTreeWidget* products = app.detail().product_tree;
  bool flip = false;
  int row = 0;
  auto m = bench::interleaved_medians(
      {{"bare 500", [&] {
          // Keeps the tree's own signals from reaching the window's handlers, whose work would
          // otherwise count towards the bare rows.
          const QSignalBlocker block(tree);
          bench::fill_bare_rows(tree, 500);
        }},
       {"keystroke", [&] {
          // Both texts match every row: each keystroke rebuilds all 500.
          app.search_entry()->setText(flip ? QStringLiteral("sat") : QStringLiteral("satı"));
          // QLineEdit reports no change when given the text it already holds, so the two texts
          // must alternate.
          flip = !flip;
        }},
       {"bare 40", [&] {
          const QSignalBlocker block(products);
          bench::fill_bare_rows(products, 40);
        }},
       {"select", [&] {
          tree->setCurrentItem(tree->topLevelItem(row));
          // Alternates between rows 0 and 1, since making the current item current again signals
          // no change.
          row = 1 - row;
        }}},
      rounds);
  // Checked before any figure is printed, so a list left at another size ends in exit code 1
  // without results.
  if (tree->topLevelItemCount() != 500 || products->topLevelItemCount() != 40) {
    std::fprintf(stderr, "the list or the detail did not fill\n");
    return 1;
  }
  for (const auto& [name, t] : m) bench::print_median(name, t);
  bench::print_ratio("search_keystroke_500_rows_30kb_lists_vs_bare_rows", m["keystroke"], m["bare 500"], 2.0);
  std::printf("selection change, 40 products: %.2fx 40 bare rows\n", m["select"] / m["bare 40"]);
  return 0;
}

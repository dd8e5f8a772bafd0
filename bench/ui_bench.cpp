// The pending list: one keystroke in the search field (filter and rebuild of
// 500 rows) against adding 500 bare rows to the same list widget, and one
// selection change on a record of 40 products against adding 40 bare rows to
// the product list. Runs on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "qt_app.h"
#include "support/null_bekleme_client.h"
#include "ui/main/app.h"
#include "ui/main/detail_pane.h"
#include "ui/prompt/scripted_prompter.h"

using namespace qorvel;

namespace {

std::string product_list(int products) {
  std::string s = "<[ProductList]>";
  for (int i = 1; i <= products; ++i) {
    s += "[RecNo" + std::to_string(i) + "]\x02" + "BLKODU=" + std::to_string(i) + "\x02STOKKODU=ST" +
         std::to_string(1000 + i) + "\x02" + "BARKODU=869" + std::to_string(100000 + i) +
         "\x02STOK_ADI=Ürün " + std::to_string(i) + "\x02MIKTARI=2\x02KDV_ORANI=20\x02" +
         "KPB_KDV_DAHILFY=12,5\x02KPB_KDV_DAHILTUTAR=25\x02";
  }
  return s + "</[ProductList]>";
}

std::vector<db::BeklemeRow> pending_rows() {
  const char* branches[] = {"TRG", "MANISA", "IZMIR", ""};
  std::vector<db::BeklemeRow> rows;
  for (int i = 0; i < 500; ++i) {
    db::BeklemeRow r;
    r.blkodu = 20000 - i;
    r.bekleme_adi = "Satış " + std::to_string(i);
    r.carikodu = "AK" + std::to_string(1000 + i);
    r.unvani = "Müşteri Ünvanı " + std::to_string(i);
    r.toplam = 100.0 + i;
    r.dataset = product_list(3);
    r.sube_kodu = branches[i % 4];
    r.fis_notu = i % 3 ? "Masa " + std::to_string(i) : "";
    rows.push_back(std::move(r));
  }
  return rows;
}

class BenchBekleme final : public test_support::NullBeklemeClient {
 public:
  std::vector<db::BeklemeRow> list_bekleme(int) override { return pending_rows(); }
  std::optional<db::BeklemeRow> get_bekleme(int64_t blkodu) override {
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

World& world() {
  static World* w = new World();  // lives for the whole run
  return *w;
}

void add_bare_rows(QTreeWidget* tree, int n) {
  tree->clear();
  QList<QTreeWidgetItem*> items;
  for (int i = 0; i < n; ++i) {
    auto* item = new QTreeWidgetItem();
    for (int c = 0; c < tree->columnCount(); ++c) item->setText(c, QStringLiteral("x%1").arg(i));
    items.append(item);
  }
  tree->addTopLevelItems(items);
}

void BM_Floor_BareRows500(benchmark::State& state) {
  QTreeWidget* tree = world().app->tree();
  const QSignalBlocker block(tree);
  for (auto _ : state) add_bare_rows(tree, 500);
}

void BM_SearchKeystroke(benchmark::State& state) {
  ui::QorvelApp& app = *world().app;
  bool flip = false;
  for (auto _ : state) {
    // Both texts match every row: each keystroke rebuilds all 500.
    app.search_entry()->setText(flip ? QStringLiteral("sat") : QStringLiteral("satı"));
    flip = !flip;
  }
  if (app.tree()->topLevelItemCount() != 500) state.SkipWithError("filter did not keep 500 rows");
}

void BM_Floor_BareRows40(benchmark::State& state) {
  QTreeWidget* tree = world().app->detail().product_tree;
  const QSignalBlocker block(tree);
  for (auto _ : state) add_bare_rows(tree, 40);
}

void BM_SelectRecord40(benchmark::State& state) {
  ui::QorvelApp& app = *world().app;
  app.search_entry()->clear();
  QTreeWidget* tree = app.tree();
  int row = 0;
  for (auto _ : state) {
    tree->setCurrentItem(tree->topLevelItem(row));
    row = 1 - row;
  }
  if (app.detail().product_tree->topLevelItemCount() != 40) state.SkipWithError("detail did not fill");
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatio to adding bare rows to the same list widget in this run\n");
    print("search keystroke, 500 rows (goal <= 3x)", "BM_SearchKeystroke", "BM_Floor_BareRows500");
    print("selection change, 40 products", "BM_SelectRecord40", "BM_Floor_BareRows40");
  }

 private:
  void print(const std::string& label, const std::string& name, const std::string& floor) {
    if (!times_.count(name) || !times_.count(floor) || times_[floor] <= 0) return;
    std::printf("  %-45s %8.1fx\n", label.c_str(), times_[name] / times_[floor]);
  }
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(BM_Floor_BareRows500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_BareRows40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectRecord40)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

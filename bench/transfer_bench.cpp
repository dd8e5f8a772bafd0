// A batch transfer of 50 pending records from the main window ("Listedekilerin
// tümünü aktar") against the floor of 50 invoices of the same kind written by
// the invoice service alone, both measured in the same run. Each side has its
// own embedded Firebird store, seeded alike, so both number their invoices
// against as many earlier ones. The pending list is the real BEKLEME_LISTESI
// table of the store, listed, re-read, archived and deleted through the
// program's FirebirdClient as with a Firebird source; the ERP client, invoice
// writer, stock query, cash-box worker, transfer log and read-back check are
// the program's own. Only the boxes answer without a user: the preview
// confirms a closed transfer once the cash-box list has arrived, the stock
// warning says yes, the result box is scripted, and the run starts without
// the pause after the preview. Records have three product lines each.
// Argument 1 keeps another attachment open on the store, as the point of sale
// keeps it open in a shop; with 0 every connection opens the file afresh.
// Runs on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_env.h"
#include "config/db_settings.h"
#include "db/erp_factory.h"
#include "db/firebird.h"
#include "fastest_reporter.h"
#include "invoice/sale_invoices.h"
#include "invoice_fixture.h"
#include "qt_app.h"
#include "ui/main/app.h"
#include "ui/main/detail_controller.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/transfer/transfer_controller.h"
#include "util/json_file.h"

namespace {

using namespace qorvel;
using namespace qorvel::invoice::testing;

constexpr int kRecords = 50;

db::BeklemeRow record(int64_t key) {
  const int i = static_cast<int>(key % 20);
  return bekleme(key, "C001", {numbered(i + 1), numbered((i + 7) % 20 + 1), elma(2)});
}

db::BeklemeFullRecord full_record(const db::BeklemeRow& r) {
  return {{"BLKODU", db::Value(r.blkodu)},       {"BEKLEME_ADI", db::Value(r.bekleme_adi)},
          {"CARIKODU", db::Value(r.carikodu)},   {"UNVANI", db::Value(r.unvani)},
          {"TOPLAM", db::Value(r.toplam)},       {"DATASET", db::Value(r.dataset.value_or(""))},
          {"SUBE_KODU", db::Value(r.sube_kodu)}, {"KAYDEDEN", db::Value("kasiyer")}};
}

// The store, a settings world pointing the window at it, and the window.
struct World {
  World() {
    util::Json fb = {{"enabled", true},        {"host", ""},
                     {"database", run_store.db.file().string()}, {"user", "SYSDBA"},
                     {"password", "masterkey"}, {"sube_kodu", "TRG"}};
    util::Json inv = {{"enabled", true},         {"stok_kontrol", true},
                      {"evrak_no_trg", "GR0001"}, {"kaydeden", "kasiyer"},
                      {"kasa_adi", "MERKEZ KASA"}};
    settings.write_settings(util::dump_json(
        {{"bekleme_source", "firebird"}, {"bekleme_filter_mode", "sube"}, {"firebird", fb}, {"invoice", inv}}));
    auto [cfg, dbf] = config::load_app_config(settings.env);
    floor_cfg = cfg;
    floor_cfg.firebird.database = floor_store.db.file().string();
    pending = std::make_unique<db::FirebirdClient>(cfg.firebird, "sube");
    run_folders = {settings.env.app_data / "Qorvel", settings.env.executable_dir};
    floor_folders = {floor_dir.path() / "Qorvel", floor_dir.path() / "exe"};
  }

  void open_window() {
    app = std::make_unique<ui::QorvelApp>(test::quiet_app_deps(settings, prompter, ui::Extent{1920, 1080}));
    ui::TransferDeps t;
    t.folders = run_folders;
    t.diagnostics = &diag;
    t.run_delay_ms = 0;
    // The user confirms once the cash-box list has arrived, choosing its default.
    t.preview = [](QWidget*, const std::vector<ui::InvoiceDraft>&, const ui::PreviewOptions&,
                   const std::function<void(ui::KasaSink)>& start_kasa_worker) {
      auto kasa = std::make_shared<std::optional<std::string>>();
      start_kasa_worker([kasa](std::vector<std::string>, std::optional<std::string> def) {
        *kasa = def.value_or("MERKEZ KASA");
      });
      test::wait_until([kasa] { return kasa->has_value(); }, 10000);
      return ui::InvoicePreviewResult{true, true, kasa->value_or("MERKEZ KASA")};
    };
    ui::QorvelApp* window = app.get();
    // The stock query runs as in the program; the warning is answered yes.
    t.confirm_stock = [window](const std::vector<parser::BeklemeProduct>& products,
                               const std::vector<db::BeklemeRow>&) {
      window->detail_controller().query_stok_shortages(products);
      return true;
    };
    t.shortage_keys = [window] { return window->detail_controller().shortage_keys(); };
    t.show_verify = [this](QWidget*, const std::vector<invoice::TransferVerifyResult>&) { ++mismatch_windows; };
    new ui::TransferController(*app, t);  // owned by the window
    app->show();
  }

  // Each side writes into its own store, so that both see as many earlier
  // invoices when they number theirs.
  ErpEnv floor_store, run_store;
  test::TempSettings settings;
  TempDir floor_dir{"qorvel-floor"};
  config::AppConfig floor_cfg;
  std::unique_ptr<db::FirebirdClient> pending;
  archive::RecordFolders run_folders, floor_folders;
  ui::ScriptedPrompter prompter;
  std::ostringstream diag;
  int mismatch_windows = 0;
  std::unique_ptr<ui::QorvelApp> app;
  int64_t next_key = 1000;
};

World& world() {
  static World* w = new World;  // lives for the whole run, like the window
  return *w;
}

std::vector<db::BeklemeRow> fresh_records() {
  std::vector<db::BeklemeRow> rows;
  for (int i = 0; i < kRecords; ++i) rows.push_back(record(++world().next_key));
  return rows;
}

// The point of sale's attachment, when the argument asks for it.
std::unique_ptr<db::Connection> pos_attachment(const benchmark::State& state, const ErpEnv& store) {
  return state.range(0) ? store.connect() : nullptr;
}

// The service as the window builds it for a Firebird source, trails elsewhere.
void BM_Service(benchmark::State& state) {
  World& w = world();
  auto pos = pos_attachment(state, w.floor_store);
  invoice::WolvoxInvoiceService service(w.floor_cfg, std::nullopt, w.floor_cfg.firebird, "firebird",
                                        invoice::default_erp_client_makers(),
                                        invoice::InvoiceServiceEnv{w.floor_folders, nullptr, &w.diag});
  for (auto _ : state) {
    state.PauseTiming();
    const auto rows = fresh_records();
    state.ResumeTiming();
    for (const auto& r : rows) {
      auto res = service.create_from_bekleme(r, std::string("MERKEZ KASA"), true);
      if (!res.success) state.SkipWithError(res.message.c_str());
    }
  }
}

// "Listedekilerin tümünü aktar" on a list of 50 fresh records, up to the result box.
void BM_Transfer(benchmark::State& state) {
  World& w = world();
  auto pos = pos_attachment(state, w.run_store);
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& r : fresh_records()) w.pending->insert_bekleme_full(full_record(r));
    w.app->_refresh_list();
    test::wait_until([] { return false; }, 50);  // let the window settle
    if (static_cast<int>(w.app->filtered().size()) != kRecords) {
      state.SkipWithError("list does not show the fresh records");
      break;
    }
    const int64_t invoices = w.run_store.count("FATURA");
    const size_t boxes = w.prompter.messages().size();
    state.ResumeTiming();
    w.app->commands().run(ui::CommandId::create_invoice_bulk);
    const bool done = test::wait_until([&] { return w.prompter.messages().size() > boxes; }, 600000);
    state.PauseTiming();
    const std::string text = done ? w.prompter.messages().back().text.toStdString() : "";
    const std::string head = "ERP aktarım: " + std::to_string(kRecords) + "/" + std::to_string(kRecords) +
                             " başarılı.\nBeklemeden silinen: " + std::to_string(kRecords) + "/" +
                             std::to_string(kRecords);
    const bool ok = text.rfind(head, 0) == 0 && text.find("Wolvox kontrolü:") != std::string::npos &&
                    text.find("çalışmadı") == std::string::npos && text.find("uyumsuzluk") == std::string::npos &&
                    w.mismatch_windows == 0 &&
                    w.run_store.count("FATURA") == invoices + kRecords && w.run_store.count("BEKLEME_LISTESI") == 0;
    if (!ok) {
      std::cerr << text << "\n" << w.diag.str() << "\n";
      state.SkipWithError("transfer did not write and clear every record");
      break;
    }
    state.ResumeTiming();
  }
}

// What a run adds before each invoice: the record's claim (a row lock), its
// read again and the ERP's answer whether the sale is already invoiced, for
// the same 50 records on the same store, with the pending list kept open as
// the window keeps it for one command.
void BM_Guard(benchmark::State& state) {
  World& w = world();
  auto pos = pos_attachment(state, w.run_store);
  auto erp = db::make_firebird_erp_client(w.pending->settings(), invoice::testing::invoice_settings());
  for (auto _ : state) {
    state.PauseTiming();
    const auto rows = fresh_records();
    for (const auto& r : rows) w.pending->insert_bekleme_full(full_record(r));
    std::vector<int64_t> keys;
    for (const auto& r : rows) keys.push_back(r.blkodu);
    state.ResumeTiming();
    {
      auto keeping = w.pending->keep_connection();
      std::optional<invoice::SaleInvoiceIndex> index;
      for (const auto& r : rows) {
        auto claim = w.pending->claim_bekleme();
        if (!claim->lock(r.blkodu) || !w.pending->get_bekleme(r.blkodu)) state.SkipWithError("record not claimed");
        db::Connection& con = *claim->connection();
        if (!index) index.emplace(*erp, con, keys, erp->sequences().faturahr);
        if (!index->invoices_of(con, r.blkodu).empty()) state.SkipWithError("fresh record already invoiced");
        claim->rollback();
      }
    }
    state.PauseTiming();
    for (const auto& r : rows) w.pending->delete_bekleme(r.blkodu);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Service)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Guard)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Transfer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  test::qt_app();
  benchmark::Initialize(&argc, argv);
  world().open_window();  // store, settings and window made outside the timings
  qorvel::bench::FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* arg : {"1", "0"}) {
    const double floor = reporter.fastest[std::string("BM_Service/") + arg];
    const double run = reporter.fastest[std::string("BM_Transfer/") + arg];
    const double guard = reporter.fastest[std::string("BM_Guard/") + arg];
    // The run with its guard against the same run without it.
    if (guard > 0 && run > guard)
      std::cout << "RATIO transfer_guard_" << (arg[0] == '1' ? "kept" : "opened") << " " << run / (run - guard)
                << " goal 1.10\n";
    if (floor > 0 && run > 0)
      std::cout << "RATIO batch_" << kRecords << "_records_window_vs_service_"
                << (arg[0] == '1' ? "store_kept_open" : "store_opened_per_connection") << " " << run / floor
                << " goal 2.00\n";
  }
  benchmark::Shutdown();
}

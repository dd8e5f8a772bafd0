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
// Each comparison runs on the sample store and on one grown by 100,000
// invoices of history, once with another attachment kept open on the store
// (as the point of sale keeps it in a shop) and once with every connection
// opening the file afresh; the cases run in turn, round after round, and
// count by their medians. Runs on the offscreen platform.
#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/config_env.h"
#include "config/db_settings.h"
#include "db/erp_factory.h"
#include "db/firebird.h"
#include "bench_records.h"
#include "interleaved.h"
#include "invoice/sale_invoices.h"
#include "invoice_fixture.h"
#include "sale_history.h"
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

db::BeklemeRow record(int64_t key) { return bench::three_line_record(key); }

db::BeklemeFullRecord full_record(const db::BeklemeRow& r) {
  return {{"BLKODU", db::Value(r.blkodu)},       {"BEKLEME_ADI", db::Value(r.bekleme_adi)},
          {"CARIKODU", db::Value(r.carikodu)},   {"UNVANI", db::Value(r.unvani)},
          {"TOPLAM", db::Value(r.toplam)},       {"DATASET", db::Value(r.dataset.value_or(""))},
          {"SUBE_KODU", db::Value(r.sube_kodu)}, {"KAYDEDEN", db::Value("kasiyer")}};
}

// The store, a settings world pointing the window at it, and the window.
struct World {
  explicit World(int history) {
    for (const ErpEnv* store : {&floor_store, &run_store}) {
      auto con = store->connect();
      bench::grow_sale_history(*con, history);
      con->close();
    }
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
  std::shared_ptr<db::ErpMemory> guard_memory = std::make_shared<db::ErpMemory>();
  std::unique_ptr<ui::QorvelApp> app;
  int64_t next_key = 1000;

  std::vector<db::BeklemeRow> fresh_records() {
    std::vector<db::BeklemeRow> rows;
    for (int i = 0; i < kRecords; ++i) rows.push_back(record(++next_key));
    return rows;
  }
};

// The service as the window builds it for a Firebird source, trails elsewhere.
bool service_run(World& w, const std::vector<db::BeklemeRow>& rows) {
  invoice::WolvoxInvoiceService service(w.floor_cfg, std::nullopt, w.floor_cfg.firebird, "firebird",
                                        invoice::default_erp_client_makers(),
                                        invoice::InvoiceServiceEnv{w.floor_folders, nullptr, &w.diag});
  for (const auto& r : rows) {
    auto res = service.create_from_bekleme(r, std::string("MERKEZ KASA"), true);
    if (!res.success) {
      std::cerr << "service: " << res.message << "\n";
      return false;
    }
  }
  return true;
}

// What a run adds before each invoice: the record's claim (a row lock), its
// read again and the ERP's answer whether the sale is already invoiced, for
// the same 50 records on the same store, with the pending list kept open as
// the window keeps it for one command.
bool guard_run(World& w, const std::vector<db::BeklemeRow>& rows) {
  auto erp = db::make_firebird_erp_client(w.pending->settings(), invoice::testing::invoice_settings());
  erp->share_memory(w.guard_memory, "store");  // as the window's runs share what they read
  std::vector<int64_t> keys;
  for (const auto& r : rows) keys.push_back(r.blkodu);
  auto keeping = w.pending->keep_connection();
  std::optional<invoice::SaleInvoiceIndex> index;
  for (const auto& r : rows) {
    auto claim = w.pending->claim_bekleme();
    if (!claim->lock(r.blkodu) || !w.pending->get_bekleme(r.blkodu)) return false;
    db::Connection& con = *claim->connection();
    if (!index) index.emplace(*erp, con, keys, erp->sequences().faturahr);
    if (!index->invoices_of(con, r.blkodu).empty()) return false;
    claim->rollback();
  }
  return true;
}

// "Listedekilerin tümünü aktar" on a list of 50 fresh records, up to the result box.
struct TransferCase {
  World& w;
  int64_t invoices = 0;
  size_t boxes = 0;

  bool prepare(const std::vector<db::BeklemeRow>& rows) {
    for (const auto& r : rows) w.pending->insert_bekleme_full(full_record(r));
    w.app->_refresh_list();
    test::wait_until([] { return false; }, 50);  // let the window settle
    invoices = w.run_store.count("FATURA");
    boxes = w.prompter.messages().size();
    return static_cast<int>(w.app->filtered().size()) == kRecords;
  }
  bool run() {
    w.app->commands().run(ui::CommandId::create_invoice_bulk);
    return test::wait_until([&] { return w.prompter.messages().size() > boxes; }, 600000);
  }
  bool wrote_and_cleared() const {
    const std::string text = w.prompter.messages().back().text.toStdString();
    const std::string n = std::to_string(kRecords) + "/" + std::to_string(kRecords);
    const bool ok = text.rfind("ERP aktarım: " + n + " başarılı.\nBeklemeden silinen: " + n, 0) == 0 &&
                    text.find("Wolvox kontrolü:") != std::string::npos &&
                    text.find("çalışmadı") == std::string::npos && text.find("uyumsuzluk") == std::string::npos &&
                    w.mismatch_windows == 0 && w.run_store.count("FATURA") == invoices + kRecords &&
                    w.run_store.count("BEKLEME_LISTESI") == 0;
    if (!ok) std::cerr << text << "\n" << w.diag.str() << "\n";
    return ok;
  }
};

// One store, with or without the point of sale's attachment: the three cases in turn.
bool measure(World& w, const std::string& store, bool pos_open, int rounds) {
  auto floor_pos = pos_open ? w.floor_store.connect() : nullptr;
  auto run_pos = pos_open ? w.run_store.connect() : nullptr;
  std::vector<db::BeklemeRow> service_rows, guard_rows, transfer_rows;
  TransferCase transfer{w};
  bool listed = true;
  auto m = bench::interleaved_prepared_medians(
      {{"service", [&] { service_rows = w.fresh_records(); }, [&] { return service_run(w, service_rows); }},
       {"guard",
        [&] {
          guard_rows = w.fresh_records();
          for (const auto& r : guard_rows) w.pending->insert_bekleme_full(full_record(r));
        },
        [&] { return guard_run(w, guard_rows); }},
       {"transfer",
        [&] {
          for (const auto& r : guard_rows) w.pending->delete_bekleme(r.blkodu);
          transfer_rows = w.fresh_records();
          listed = transfer.prepare(transfer_rows);
        },
        [&] { return listed && transfer.run() && transfer.wrote_and_cleared(); }}},
      rounds);
  if (m.empty()) {
    std::cerr << "a round on the " << store << " store went wrong\n";
    return false;
  }
  const std::string variant = store + (pos_open ? "_store_kept_open" : "_store_opened_per_connection");
  for (const auto& [name, t] : m) bench::print_median(variant + " " + name, t);
  // The run with its guard against the same run without it.
  const double run = m["transfer"], guard = m["guard"];
  bench::print_ratio("transfer_guard_" + variant, run, run - guard, 1.10);
  bench::print_ratio("batch_" + std::to_string(kRecords) + "_records_window_vs_service_" + variant, run,
                     m["service"], 2.00);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  test::qt_app();
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 7;
  bool ok = true;
  for (const auto& [store, history] : {std::pair<std::string, int>{"sample", 0}, {"grown_100k", 100000}}) {
    World w(history);  // stores, settings and window made outside the timings
    w.open_window();
    for (bool pos_open : {true, false}) ok = measure(w, store, pos_open, rounds) && ok;
  }
  return ok ? 0 : 1;
}

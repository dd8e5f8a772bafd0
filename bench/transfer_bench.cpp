// A batch transfer of 50 pending records from the main window ("Listedekilerin
// tümünü aktar") against two floors measured in the same run: the same
// invoices written by an invoice service that already remembers its numbers,
// in one attachment kept for the batch as the window keeps it; and the same
// rows written by a minimal loop of statements prepared once, each record's
// pending row deleted and its own commit, with the local files a record needs
// synced before that commit (its trail and its archive copy). The window's
// store and the floors' store are copies of one sample store grown to a real
// size (100,000 invoices with their stock moves, 30,000 cards, 10,000 pending
// sales), forced writes on; the records' cards are spread over the whole
// catalogue. The pending list is the store's BEKLEME_LISTESI, narrowed to the
// records' recorder, listed, re-read, archived and deleted through the
// program's FirebirdClient; the ERP client, invoice writer, stock query,
// cash-box worker, transfer log and read-back check are the program's own.
// Only the boxes answer without a user: the preview confirms a closed
// transfer once the cash-box list has arrived, the stock warning says yes,
// the result box is scripted, and the run starts without the pause after the
// preview. Records have three product lines each. The cases run in turn,
// round after round, with the point of sale's attachment kept open on both
// stores, and count by their medians; each also reports the statements
// prepared and the files synced per record. With --all, the small sample
// store and stores opened afresh per connection are measured as well.
// Runs on the offscreen platform.
#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_records.h"
#include "call_counts.h"
#include "config/config_env.h"
#include "config/db_settings.h"
#include "db/erp_factory.h"
#include "db/firebird.h"
#include "floor_invoice.h"
#include "grown_store.h"
#include "interleaved.h"
#include "invoice/sale_invoices.h"
#include "invoice_fixture.h"
#include "qt_app.h"
#include "ui/main/app.h"
#include "ui/main/detail_controller.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/transfer/transfer_controller.h"
#include "util/files.h"
#include "util/json_file.h"

namespace {

using namespace qorvel;
using namespace qorvel::invoice::testing;

constexpr int kRecords = 50;
constexpr tools::StoreSize kGrown{30000, 10000, 100000};
constexpr tools::StoreSize kSample{};
// The records' recorder: the window lists only them among the store's own.
constexpr const char* kRecorder = "TEZGAH";

db::BeklemeFullRecord full_record(const db::BeklemeRow& r) { return bench::pending_full_record(r, kRecorder); }

int64_t count_rows(const bench::StoreCopy& store, const std::string& table, const std::string& where = "") {
  auto con = db::open_firebird(store.params());
  const std::string sql = "SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where);
  return con->execute(sql).rows.at(0).at(0).as_int();
}

// Two copies of one store (the window's, the floors'), a settings world
// pointing the window at its copy, and the window.
struct World {
  explicit World(const tools::StoreSize& size) : floor_store(size), run_store(size) {
    auto con = db::open_firebird(run_store.params());
    cards = bench::spread_cards(*con, 20);
    const db::Row cari = con->execute("SELECT CARIKODU, BLKODU FROM CARI WHERE BLKODU = 1").rows.at(0);
    customer = {cari[0].as_text(), cari[1].as_int()};
    con->close();
    util::Json fb = {{"enabled", true},          {"host", ""},
                     {"database", run_store.file.string()}, {"user", "SYSDBA"},
                     {"password", "masterkey"},   {"sube_kodu", "TRG"},
                     {"kaydeden_filter", kRecorder}};
    util::Json inv = {{"enabled", true},         {"stok_kontrol", true},
                      {"evrak_no_trg", "GR0001"}, {"kaydeden", "kasiyer"},
                      {"kasa_adi", "MERKEZ KASA"}};
    settings.write_settings(util::dump_json(
        {{"bekleme_source", "firebird"}, {"bekleme_filter_mode", "kaydeden"}, {"firebird", fb}, {"invoice", inv}}));
    auto [cfg, dbf] = config::load_app_config(settings.env);
    floor_cfg = cfg;
    floor_cfg.firebird.database = floor_store.file.string();
    pending = std::make_unique<db::FirebirdClient>(cfg.firebird, "kaydeden");
    floor_pending = std::make_unique<db::FirebirdClient>(floor_cfg.firebird, "kaydeden");
    run_folders = {settings.env.app_data / "Qorvel", settings.env.executable_dir};
    floor_folders = {floor_dir.path() / "Qorvel", floor_dir.path() / "exe"};
    // The service as the window builds it for a Firebird source, trails elsewhere.
    service = std::make_unique<invoice::WolvoxInvoiceService>(
        floor_cfg, std::nullopt, floor_cfg.firebird, "firebird", invoice::default_erp_client_makers(),
        invoice::InvoiceServiceEnv{floor_folders, nullptr, &diag});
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

  std::vector<db::BeklemeRow> fresh_records(int count = kRecords) {
    std::vector<db::BeklemeRow> rows;
    for (int i = 0; i < count; ++i) rows.push_back(bench::three_line_record(++next_key, cards, customer.carikodu));
    return rows;
  }

  // Each side writes into its own copy, so that both see as many earlier
  // invoices when they number theirs.
  bench::StoreCopy floor_store, run_store;
  std::vector<bench::StoreCard> cards;
  bench::FloorCustomer customer;
  test::TempSettings settings;
  TempDir floor_dir{"qorvel-floor"};
  config::AppConfig floor_cfg;
  std::unique_ptr<db::FirebirdClient> pending, floor_pending;
  archive::RecordFolders run_folders, floor_folders;
  ui::ScriptedPrompter prompter;
  std::ostringstream diag;
  int mismatch_windows = 0;
  std::shared_ptr<db::ErpMemory> guard_memory = std::make_shared<db::ErpMemory>();
  std::unique_ptr<invoice::WolvoxInvoiceService> service;
  std::unique_ptr<ui::QorvelApp> app;
  int64_t next_key = 50'000'000;  // clear of the store's own pending sales and their invoices
};

// The primed service writing each invoice in one attachment kept for the
// batch, as the window writes them in its pending list's.
bool service_run(World& w, const std::vector<db::BeklemeRow>& rows) {
  auto con = db::open_firebird(w.floor_store.params());
  invoice::CommitSteps steps;
  steps.connection = con.get();
  w.service->set_commit_steps(&steps);
  bool ok = true;
  for (const auto& r : rows) {
    auto res = w.service->create_from_bekleme(r, std::string("MERKEZ KASA"), true);
    if (!res.success) {
      std::cerr << "service: " << res.message << "\n";
      ok = false;
      break;
    }
  }
  w.service->set_commit_steps(nullptr);
  con->close();
  return ok;
}

// The rows of each record written by statements prepared once for the batch,
// its pending row deleted, its trail and archive copy written and synced, and
// its own commit; keys from a counter, nothing looked up.
struct DurableFloor {
  World& w;
  std::vector<int64_t> keys{};
  std::vector<bench::FloorRows> rows{};
  std::vector<std::string> files{};
  int64_t floor_key = 10'000'000;  // its lines' keys (a hundred per invoice) stay in range

  void prepare(const std::vector<db::BeklemeRow>& records) {
    keys.clear(), rows.clear(), files.clear();
    const size_t n = w.cards.size();
    for (const auto& r : records) {
      w.floor_pending->insert_bekleme_full(full_record(r));
      keys.push_back(r.blkodu);
      const size_t i = static_cast<size_t>(r.blkodu) % n;
      rows.push_back(bench::make_floor_rows(++floor_key, {w.cards[i], w.cards[(i + 7) % n], w.cards[(i + 13) % n]},
                                            w.customer));
      files.push_back(r.dataset.value_or(""));  // about the size of either file
    }
  }
  bool run() {
    auto con = db::open_firebird(w.floor_store.params());
    bench::FloorWriter writer(*con);
    auto remove = con->prepare("DELETE FROM BEKLEME_LISTESI WHERE BLKODU = ?");
    const auto dir = w.floor_dir.path() / "durable";
    for (size_t i = 0; i < rows.size(); ++i) {
      writer.write(rows[i]);
      if (remove->execute({keys[i]}).affected != 1) return false;
      const std::string name = std::to_string(keys[i]) + ".json";
      util::atomic_write(dir / "trails" / name, files[i]);
      util::atomic_write(dir / "archive" / name, files[i]);
      con->commit();
    }
    return true;
  }
};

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
    invoices = count_rows(w.run_store, "FATURA");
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
                    w.mismatch_windows == 0 && count_rows(w.run_store, "FATURA") == invoices + kRecords &&
                    count_rows(w.run_store, "BEKLEME_LISTESI", std::string("KAYDEDEN = '") + kRecorder + "'") == 0;
    if (!ok) std::cerr << text << "\n" << w.diag.str() << "\n";
    return ok;
  }
};

// Prepares and syncs of a case's timed runs, per record.
struct Tally {
  std::map<std::string, bench::CallCounts> counts;
  std::map<std::string, int> records;
  std::function<bool()> counted(const std::string& name, std::function<bool()> run) {
    return [this, name, run] {
      const bench::CallCounts before = bench::call_counts();
      const bool ok = run();
      const bench::CallCounts d = bench::call_counts() - before;
      counts[name].prepares += d.prepares, counts[name].syncs += d.syncs;
      records[name] += kRecords;
      return ok;
    };
  }
  void print(const std::string& variant) const {
    for (const auto& [name, c] : counts) {
      const double n = records.at(name);
      std::printf("  %s %s: %.1f statements prepared, %.1f files synced per record\n", variant.c_str(), name.c_str(),
                  static_cast<double>(c.prepares) / n, static_cast<double>(c.syncs) / n);
    }
  }
};

// One store, with or without the point of sale's attachment: the cases in turn.
bool measure(World& w, const std::string& variant, bool pos_open, int rounds) {
  auto floor_pos = pos_open ? db::open_firebird(w.floor_store.params()) : nullptr;
  auto run_pos = pos_open ? db::open_firebird(w.run_store.params()) : nullptr;
  if (!service_run(w, w.fresh_records(1))) return false;  // the service remembers its numbers from here on
  std::vector<db::BeklemeRow> service_rows, guard_rows, transfer_rows;
  TransferCase transfer{w};
  DurableFloor durable{w};
  Tally tally;
  bool listed = true;
  auto m = bench::interleaved_prepared_medians(
      {{"primed service", [&] { service_rows = w.fresh_records(); },
        tally.counted("primed service", [&] { return service_run(w, service_rows); })},
       {"durable floor", [&] { durable.prepare(w.fresh_records()); },
        tally.counted("durable floor", [&] { return durable.run(); })},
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
        tally.counted("transfer", [&] { return listed && transfer.run() && transfer.wrote_and_cleared(); })}},
      rounds);
  if (m.empty()) {
    std::cerr << "a round on the " << variant << " went wrong\n";
    return false;
  }
  for (const auto& [name, t] : m) bench::print_median(variant + " " + name, t);
  tally.print(variant);
  const std::string suffix = variant == "grown_store_kept_open" ? "" : "_" + variant;
  const std::string batch = "batch_" + std::to_string(kRecords);
  const double run = m["transfer"];
  bench::print_ratio(batch + "_window_vs_primed_service" + suffix, run, m["primed service"], 1.30);
  bench::print_ratio(batch + "_vs_durable_floor" + suffix, run, m["durable floor"], 1.30);
  // The run with its guard against the same run without it.
  bench::print_ratio("transfer_guard" + suffix, run, run - m["guard"], 1.10);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  test::qt_app();
  bench::count_prepares();
  bool all = false;
  int rounds = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--all") == 0)
      all = true;
    else
      rounds = std::max(3, std::atoi(argv[i]));
  }
  bench::cached_store(kGrown);  // made once, before any timing
  std::vector<std::pair<std::string, tools::StoreSize>> stores{{"grown_store", kGrown}};
  if (all) stores.push_back({"sample_store", kSample});
  bool ok = true;
  for (const auto& [store, size] : stores) {
    World w(size);  // stores, settings and window made outside the timings
    w.open_window();
    for (bool pos_open : {true, false}) {
      if (!pos_open && !all) continue;
      ok = measure(w, store + (pos_open ? "_kept_open" : "_opened_per_connection"), pos_open, rounds) && ok;
    }
  }
  return ok ? 0 : 1;
}

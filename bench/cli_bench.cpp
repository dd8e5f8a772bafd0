// `qorvel-cli aktar --hepsi --kapali` on 200 fresh pending records, the whole
// command as a scheduler starts it (its own process: settings, list, re-read,
// claims, "already invoiced" check, journal, invoices, archive, removal, log
// and read-back), against the floor of the same 200 invoices written by the
// invoice service alone in this process, primed and on one kept attachment. Each side has its own embedded
// store, seeded alike; the cases run in turn, round after round, and count by
// their medians.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "bench_records.h"
#include "interleaved.h"
#include "invoice_fixture.h"
#include "transfer_fixture.h"

namespace {

using namespace qorvel;
using namespace qorvel::invoice::testing;

constexpr int kRecords = 200;

db::BeklemeRow record(int64_t key) { return bench::three_line_record(key); }

struct World {
  World() {
    settings = app.path() / "db.settings.json";
    std::ofstream(settings) << R"({"bekleme_source": "firebird", "bekleme_filter_mode": "sube",
  "firebird": {"enabled": true, "host": "", "database": ")" + run_store.db.file().string() + R"(",
               "user": "SYSDBA", "password": "masterkey"},
  "invoice": {"enabled": true, "evrak_no_trg": "GR0001", "kaydeden": "kasiyer", "kasa_adi": "MERKEZ KASA"}})";
    floor_cfg = invoice_settings();
    floor_cfg.firebird = transfer::testing::store_settings(floor_store.db.file());
    service = std::make_unique<invoice::WolvoxInvoiceService>(
        floor_cfg, std::nullopt, floor_cfg.firebird, "firebird", invoice::default_erp_client_makers(),
        invoice::InvoiceServiceEnv{{floor_dir.path() / "Qorvel", floor_dir.path() / "exe"}, nullptr, &diag});
  }

  std::vector<db::BeklemeRow> fresh_records() {
    std::vector<db::BeklemeRow> rows;
    for (int i = 0; i < kRecords; ++i) rows.push_back(record(++next_key));
    return rows;
  }

  ErpEnv floor_store, run_store;
  TempDir app{"qorvel-cli-bench"}, floor_dir{"qorvel-floor"};
  std::filesystem::path settings;
  config::AppConfig floor_cfg;
  std::ostringstream diag;
  int64_t next_key = 1000;
  // Made once: it remembers its numbers from round to round, as a long-lived writer would.
  std::unique_ptr<invoice::WolvoxInvoiceService> service;
};

// Each invoice in its own transaction on one attachment kept for the batch,
// as the command writes them on its pending list's.
bool service_run(World& w, const std::vector<db::BeklemeRow>& rows) {
  auto con = db::open_firebird(w.floor_store.db.params());
  invoice::CommitSteps steps;
  steps.connection = con.get();
  w.service->set_commit_steps(&steps);
  bool ok = true;
  for (const auto& r : rows) {
    if (!w.service->create_from_bekleme(r, std::string("MERKEZ KASA"), true).success) {
      ok = false;
      break;
    }
  }
  w.service->set_commit_steps(nullptr);
  con->close();
  return ok;
}

bool cli_run(World& w) {
  const int64_t before = w.run_store.count("FATURA");
  const auto end = transfer::testing::ChildProcess({QORVEL_CLI, "--ayarlar", w.settings.string(), "aktar", "--hepsi",
                                                    "--kapali"},
                                                   {{"APPDATA", w.app.path().string()}})
                       .finish();
  const bool ok = end.code == 0 && w.run_store.count("FATURA") == before + kRecords &&
                  w.run_store.count("BEKLEME_LISTESI") == 0;
  if (!ok) std::cerr << "cli exit " << end.code << "\n" << end.out.substr(0, 2000) << "\n";
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
  World w;
  std::vector<db::BeklemeRow> service_rows;
  auto pending = transfer::testing::pending_client({w.run_store.db.file(), w.app.path()});
  const auto m = bench::interleaved_prepared_medians(
      {{"service", [&] { service_rows = w.fresh_records(); }, [&] { return service_run(w, service_rows); }},
       {"cli",
        [&] {
          for (const auto& r : w.fresh_records()) pending->insert_bekleme_full(transfer::testing::full_record(r));
        },
        [&] { return cli_run(w); }}},
      rounds);
  if (m.empty()) return 1;
  for (const auto& [name, t] : m) bench::print_median(name, t);
  bench::print_ratio("cli_" + std::to_string(kRecords) + "_vs_service", m.at("cli"), m.at("service"), 1.2);
  return 0;
}

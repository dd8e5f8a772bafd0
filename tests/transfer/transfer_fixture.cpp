/*
 * Runs transfers against one Firebird file and checks what they left there. drive() loads what is
 * still pending, builds the collaborators with run_env() and hands them to a TransferRun;
 * store_faults() compares the file and the local record folders with the seeded sales and returns
 * a line per mismatch, so an empty result means a consistent store. The generator helpers work as
 * a pair, one before the run and one after it, with the saved values matched by position.
 * TransferStore ties a database, its folders and these calls together for a test.
 */
#include "transfer_fixture.h"

#include <algorithm>
#include <map>
#include <set>

#include "archive/invoice_trail.h"
#include "archive/silinenler.h"
#include "db/erp_factory.h"
#include "db/firebird_erp.h"
#include "invoice/invoice_identity.h"
#include "transfer/wolvox_runner.h"
#include "util/text.h"

namespace qorvel::transfer::testing {

config::FirebirdSettings store_settings(const std::filesystem::path& file) {
  config::FirebirdSettings fb;
  fb.host = "";
  fb.database = file.string();
  fb.password = "masterkey";
  return fb;
}

config::AppConfig store_config(const std::filesystem::path& file) {
  config::AppConfig cfg = invoice::testing::invoice_settings();
  cfg.firebird = store_settings(file);
  return cfg;
}

// A record without a product list is written with empty text, not NULL.
db::BeklemeFullRecord full_record(const db::BeklemeRow& r) {
  return {{"BLKODU", db::Value(r.blkodu)},       {"BEKLEME_ADI", db::Value(r.bekleme_adi)},
          {"CARIKODU", db::Value(r.carikodu)},   {"UNVANI", db::Value(r.unvani)},
          {"TOPLAM", db::Value(r.toplam)},       {"DATASET", db::Value(r.dataset.value_or(""))},
          {"SUBE_KODU", db::Value(r.sube_kodu)}, {"KAYDEDEN", db::Value("kasiyer")}};
}

namespace {

// Stock codes of a product list, counted.
std::multiset<std::string> codes_of(const std::optional<std::string>& dataset) {
  std::multiset<std::string> codes;
  for (const auto& p : parser::parse_dataset(dataset)) codes.insert(p.stok_kodu);
  return codes;
}

std::string joined(const std::multiset<std::string>& codes) { return util::join({codes.begin(), codes.end()}, " "); }

}  // namespace

std::vector<std::string> store_faults(db::Connection& con, const std::vector<archive::RecordFolders>& folders,
                                      const std::vector<db::BeklemeRow>& seeded) {
  // Faults are collected, not thrown, so one call reports everything that is wrong with the store.
  std::vector<std::string> faults;
  std::map<int64_t, std::multiset<std::string>> invoiced;  // sale -> stock codes on live invoices
  for (const auto& row : con.execute("SELECT H.EKBILGI_1, H.STOKKODU FROM FATURAHR H JOIN FATURA F "
                                     "ON F.BLKODU = H.BLFTKODU").rows)
    invoiced[std::stoll(row.at(0).as_text())].insert(row.at(1).as_text());
  std::map<int64_t, std::optional<std::string>> pending;
  for (const auto& row : con.execute("SELECT BLKODU, DATASET FROM BEKLEME_LISTESI").rows)
    pending[row.at(0).as_int()] = row.at(1).is_null() ? std::nullopt : std::optional<std::string>(row.at(1).as_text());
  // A record may have been removed by any of the workstations, so a copy in one of the folders is
  // enough.
  std::set<int64_t> archived;
  for (const auto& f : folders)
    for (const auto& rec : archive::DeletedArchive(f).list_records()) archived.insert(rec.blkodu);
  for (const auto& sale : seeded) {
    const std::string id = "BLKODU " + std::to_string(sale.blkodu) + ": ";
    // Adding the pending codes to the invoiced ones must give back the seeded list. With A-100
    // invoiced and B-200, C-300 pending, the sum equals the sale; a product both invoiced and
    // pending counts twice and one found nowhere is missing, and either makes the multisets
    // differ.
    std::multiset<std::string> seen = invoiced[sale.blkodu];
    auto it = pending.find(sale.blkodu);
    if (it != pending.end()) {
      const auto left = codes_of(it->second);
      seen.insert(left.begin(), left.end());
    } else if (!archived.count(sale.blkodu)) {
      faults.push_back(id + "beklemeden silinmiş ama arşiv kopyası yok");
    }
    if (seen != codes_of(sale.dataset))
      faults.push_back(id + "ürünler bir kez faturada ya da beklemede değil: " + joined(seen) + " / " +
                       joined(codes_of(sale.dataset)));
  }
  std::set<int64_t> trails;
  // This client is given no connection of its own; the identity check is passed `con` to read
  // through.
  db::FirebirdErpClient names([]() -> std::unique_ptr<db::Connection> { return nullptr; });
  for (const auto& f : folders)
    for (const auto& t : archive::TrailStore(f).list_trails()) {
      // An undone or stale trail does not vouch for an invoice either: its key stays out of
      // `trails`, so a live invoice named by no other trail is reported below.
      if (t.undone || t.stale) continue;
      trails.insert(t.blftkodu);
      const auto id = invoice::check_identity(names, con, invoice::identity_of(t));
      if (!id.same())
        faults.push_back("iz " + t.filename() + " " + invoice::sales_text(t.all_bekleme_blkodlari()) +
                         " için, anahtarında " + (id.stored.found ? invoice::stored_text(id.stored) : "fatura yok"));
    }
  for (const auto& row : con.execute("SELECT BLKODU FROM FATURA").rows)
    if (!trails.count(row.at(0).as_int())) faults.push_back("izsiz fatura: " + row.at(0).as_text());
  return faults;
}

std::unique_ptr<db::FirebirdClient> pending_client(const StoreFiles& files, const Opener& open) {
  if (open) return std::make_unique<db::FirebirdClient>(store_settings(files.db), "sube", open);
  return std::make_unique<db::FirebirdClient>(store_settings(files.db), "sube");
}

// The settings, folders and opener are captured by value because the factories are called after
// this function returns. `client` and `diag` are held by address and must outlive the run.
RunEnv run_env(const StoreFiles& files, db::BeklemeClient& client, bool shared, std::ostream* diag,
               const Opener& open) {
  RunEnv env;
  env.bekleme = &client;
  config::AppConfig cfg = store_config(files.db);
  if (!files.evrak_no_trg.empty()) cfg.invoice.evrak_no_trg = files.evrak_no_trg;
  if (!files.evrak_no_man.empty()) {
    // The record's branch then picks the template.
    cfg.invoice.evrak_no_man = files.evrak_no_man;
    cfg.sql.sube_kodu.clear();
  }
  const ErpBackendChoice choice{"firebird", std::nullopt, cfg.firebird};
  const archive::RecordFolders f = files.folders();
  // With an opener, both the invoice writer and the ERP client must get it, or part of the run
  // would bypass the connections the test controls.
  if (open) {
    env.make_runner = [cfg, f, diag, open] {
      return make_wolvox_runner(cfg, std::make_unique<db::FirebirdErpClient>(open), f, diag);
    };
    env.erp_client = [open]() -> std::unique_ptr<db::ErpClient> { return std::make_unique<db::FirebirdErpClient>(open); };
  } else {
    env.make_runner = [cfg, choice, f, diag] { return make_wolvox_runner(cfg, choice, f, diag); };
    env.erp_client = [cfg] { return db::make_firebird_erp_client(cfg.firebird, cfg); };
  }
  env.folders = f;
  env.deleted_by = "kasiyer";
  env.diagnostics = diag;
  env.shared_transaction = shared;
  // Answers yes without asking, so a sale found already invoiced is finished unattended.
  env.seams.offer_finish = [](const db::BeklemeRow&, const std::string&, size_t) { return true; };
  return env;
}

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::batch: return "batch";
    case Kind::merged: return "merged";
    case Kind::subset: return "subset";
  }
  return "?";
}

void drive(const StoreFiles& files, Kind kind, bool shared, const std::vector<int64_t>& keys, std::ostream* diag,
           const Opener& open) {
  auto client = pending_client(files, open);
  std::vector<db::BeklemeRow> rows;
  // Keys no longer pending are skipped, so the same call can be repeated after a run that was cut
  // short.
  for (int64_t k : keys)
    if (auto r = client->get_bekleme(k)) rows.push_back(std::move(*r));
  TransferRun run(run_env(files, *client, shared, diag, open));
  // With nothing left to transfer, a dead run may still have left journal entries, and batch()
  // would have no rows to start from.
  if (rows.empty()) {
    run.resolve_unfinished();
    return;
  }
  const std::optional<std::string> kasa("MERKEZ KASA");
  if (kind == Kind::merged) {
    run.merged(rows, {}, kasa, true);
    return;
  }
  if (kind == Kind::subset) {
    // The first product is A-100 until its invoice is through.
    auto products = parser::parse_dataset(rows.front().dataset);
    // For A-100, B-200, C-300 the subset invoices A-100 and the batch below the other two. A
    // repeat that finds B-200 first skips straight to the batch.
    if (products.size() > 1 && products.front().stok_kodu == "A-100") {
      run.products_subset(rows.front(), {products.front()}, products, kasa, true, "Seçili ürün aktarımı");
      // The subset changed the stored record, so it is read again: a batch refuses a row that
      // differs from the one pending.
      auto again = client->get_bekleme(rows.front().blkodu);
      if (!again) return;
      rows = {*again};
    }
  }
  run.batch(rows, {}, kasa, true);
}

namespace {

// Each generator stands beside the table whose largest BLKODU tells how far committed rows have
// used it.
const std::pair<const char*, const char*> kGenerators[] = {
    {"FATURA_GEN", "FATURA"}, {"FATURAHR_GEN", "FATURAHR"}, {"STOKHR_GEN", "STOKHR"},
    {"CARIHR_GEN", "CARIHR"}, {"KASAHR_GEN", "KASAHR"}};

}  // namespace

std::vector<int64_t> generator_values(db::Connection& con) {
  std::vector<int64_t> out;
  // A step of 0 reads the generator without drawing a key.
  for (const auto& [gen, table] : kGenerators)
    out.push_back(con.execute(std::string("SELECT GEN_ID(") + gen + ", 0) FROM RDB$DATABASE").rows.at(0).at(0).as_int());
  return out;
}

// `before` must come from generator_values(), which walks the same list in the same order.
void lose_generator_steps(db::Connection& con, const std::vector<int64_t>& before) {
  size_t i = 0;
  for (const auto& [gen, table] : kGenerators) {
    const int64_t kept =
        con.execute(std::string("SELECT COALESCE(MAX(BLKODU), 0) FROM ") + table).rows.at(0).at(0).as_int();
    // If the value was 10 and the dead run drew 11 and 12 without committing, it returns to 10 and
    // 11 is handed out again. If a committed row holds 12, it stays at 12, since going lower would
    // reissue a key in use.
    con.execute(std::string("SET GENERATOR ") + gen + " TO " + std::to_string(std::max(before.at(i++), kept)));
  }
  con.commit();
}

// `erp` is declared before `files`, and `files` before `folders`, because each is initialised from
// the one before it.
TransferStore::TransferStore() : files{erp.db.file(), erp.appdata.path()}, folders(files.folders()) {}

void TransferStore::add(const db::BeklemeRow& r) const { pending()->insert_bekleme_full(full_record(r)); }

// Looks only at this store's own folders; a test with a second application folder calls
// store_faults() with both.
std::vector<std::string> TransferStore::faults(const std::vector<db::BeklemeRow>& seeded) const {
  auto con = erp.db.connect();
  auto out = store_faults(*con, {folders}, seeded);
  con->close();
  return out;
}

}  // namespace qorvel::transfer::testing

/*
 * Gathers the facts of a range step by step and lets reconcile judge them. Local records come
 * first because they name the sales and invoices to look for; dated ERP invoices add further sale
 * keys, and pending rows are picked with that fuller set. A second ERP search then covers sales
 * that still lack a live invoice, and partial transfers are read last, for the sales known by
 * then. Either database client may be null, which skips its reads.
 */
#include "report/gunsonu.h"

#include <set>

#include "db/erp_factory.h"
#include "report/erp_day.h"
#include "report/local_day.h"
#include "report/reconcile.h"
#include "report/sale_record.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::report {

namespace {

// More than any store keeps pending.
constexpr int kPendingLimit = 1000000;

std::set<int64_t> local_sales(const DayFacts& f) {
  std::set<int64_t> keys;
  for (const auto& t : f.trails)
    for (int64_t k : t.all_bekleme_blkodlari()) keys.insert(k);
  for (const auto& a : f.archived) keys.insert(a.record.blkodu);
  for (const auto& l : f.logs) keys.insert(l.bekleme_blkodu);
  for (const auto& j : f.journal) keys.insert(j.bekleme.begin(), j.bekleme.end());
  return keys;
}

// May repeat a key when a trail and a journal entry name the same invoice; read_day_invoices
// removes repeats.
std::vector<int64_t> named_invoices(const DayFacts& f) {
  std::vector<int64_t> keys;
  for (const auto& t : f.trails) keys.push_back(t.blftkodu);
  for (const auto& j : f.journal) keys.push_back(j.blftkodu);
  return keys;
}

// The pending rows of the day's sales and of sales rung up in the range.
void read_pending(db::BeklemeClient& client, const std::set<int64_t>& day, DayFacts& f) {
  const auto kept = client.keep_connection();
  for (const auto& row : client.list_bekleme(kPendingLimit)) {
    // Either reason is enough: a known sale is kept whatever its date, and a row dated in the
    // range is kept even if no record mentions it. The full record is fetched only for these rows.
    if (!day.count(row.blkodu) && !in_range(f.query, row.fat_tarihi.value_or(""))) continue;
    if (auto full = client.get_bekleme_full(row.blkodu)) f.pending.push_back(sale_record(*full));
  }
}

// Cancelled and deleted invoices do not count as invoiced. If sale 41 is only on a cancelled
// invoice and 42 on a live one, 41 is returned for the wider search and 42 is not.
std::vector<int64_t> without_live_invoice(const DayFacts& f, const std::set<int64_t>& day) {
  std::set<int64_t> invoiced;
  for (const auto& inv : f.invoices)
    if (inv.live())
      for (const auto& [sale, lines] : inv.sales) invoiced.insert(sale);
  std::set<int64_t> keys = day;
  for (const auto& r : f.pending) keys.insert(r.blkodu);
  std::vector<int64_t> out;
  for (int64_t k : keys)
    if (k > 0 && !invoiced.count(k)) out.push_back(k);
  return out;
}

bool is_day(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

}  // namespace

GunSonuQuery make_query(const std::string& from, const std::string& to, const std::optional<std::string>& sube) {
  GunSonuQuery q{util::trim(from), util::trim(to), std::nullopt};
  if (q.to.empty()) q.to = q.from;
  if (!is_day(q.from) || !is_day(q.to)) throw ValueError("Tarih YYYY-AA-GG biçiminde olmalı.");
  next_day(q.from);  // rejects a day that does not exist
  next_day(q.to);
  // Comparing as text is the same as comparing dates here, because is_day has already forced four,
  // two and two digits.
  if (q.to < q.from) throw ValueError("Bitiş tarihi başlangıçtan önce olamaz.");
  if (sube && !util::trim(*sube).empty()) q.sube = util::trim(*sube);
  return q;
}

GunSonu build_gunsonu(const GunSonuSources& src, const GunSonuQuery& query) {
  DayFacts facts;
  facts.query = query;
  read_local_records(src.folders, facts);
  std::set<int64_t> day = local_sales(facts);
  if (src.erp) {
    auto con = src.erp->connect();
    read_day_invoices(*src.erp, *con, named_invoices(facts), facts);
    // Must precede read_pending, so that a sale already on an invoice but still in the pending
    // list is found even when its row is dated outside the range.
    for (const auto& inv : facts.invoices)
      for (const auto& [sale, lines] : inv.sales) day.insert(sale);
    if (src.bekleme) read_pending(*src.bekleme, day, facts);
    read_invoices_of_sales(*src.erp, *con, without_live_invoice(facts, day), facts, src.lookback);
    // Only reads took place; the rollback ends their transaction.
    con->rollback();
    con->close();
  } else if (src.bekleme) {
    read_pending(*src.bekleme, day, facts);
  }
  std::vector<int64_t> all(day.begin(), day.end());
  // Pending rows may bring sales that `day` lacks, so both go in; a sale in both appears twice.
  for (const auto& r : facts.pending) all.push_back(r.blkodu);
  read_partials(src.folders, all, facts);
  return reconcile(facts);
}

GunSonu run_gunsonu(const config::AppConfig& cfg, const config::DbSettingsFile& dbf, const GunSonuQuery& query,
                    const archive::RecordFolders& folders) {
  auto bekleme = db::create_bekleme_client(cfg, dbf);
  auto erp = db::create_erp_client(cfg, dbf);
  // The clients are lent as raw pointers and stay owned here until the result is built.
  return build_gunsonu({bekleme.get(), erp.get(), folders}, query);
}

int gunsonu_exit_code(const GunSonu& g) { return g.needs_attention() ? 1 : 0; }

}  // namespace qorvel::report

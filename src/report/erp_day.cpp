/*
 * Collects ERP invoices into facts.invoices with grouped statements: headers first, then lines
 * summed by sale key and VAT rate, then the cash box from the collection rows. Invoices are chosen
 * by date, by known key, or by the sale keys on recent lines, and each route ends in
 * read_invoices, which leaves out those already in the facts. Both public readers therefore only
 * append, and a later call adds just what earlier ones did not find. facts.query must be set
 * before read_day_invoices, which takes its date range from there.
 */
#include "report/erp_day.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

#include "invoice/constants.h"
#include "util/errors.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::report {

namespace {

// Which invoices a statement reads: an SQL condition on FATURA F and its values.
struct Which {
  std::string where;
  db::Params params;
};

// Placeholders for an IN list: 3 gives "?, ?, ?". The count must equal the number of values bound
// for it.
std::string marks(size_t n) { return util::join(std::vector<std::string>(n, "?"), ", "); }

std::chrono::year_month_day day_of(const std::string& day) {
  int y = 0;
  unsigned m = 0, d = 0;
  if (std::sscanf(day.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) throw ValueError("Geçersiz tarih: " + day);
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  // The pattern alone lets 2023-02-30 through; the calendar check rejects it. Text after the day
  // is ignored.
  if (!ymd.ok()) throw ValueError("Geçersiz tarih: " + day);
  return ymd;
}

db::DateTime start_of(const std::chrono::year_month_day& d) {
  db::DateTime t;
  t.year = static_cast<int>(d.year());
  t.month = static_cast<int>(static_cast<unsigned>(d.month()));
  t.day = static_cast<int>(static_cast<unsigned>(d.day()));
  return t;
}

Which dated(const GunSonuQuery& q) {
  const auto from = day_of(q.from);
  // The upper bound is the following day, exclusive, so invoices with a time of day on the last
  // date are still included. Adding the day through sys_days carries over month and year ends: a
  // range to 2024-02-29 stops before 2024-03-01.
  const auto after = std::chrono::year_month_day{std::chrono::sys_days{day_of(q.to)} + std::chrono::days{1}};
  return {"F.TARIHI >= ? AND F.TARIHI < ?", {db::Value(start_of(from)), db::Value(start_of(after))}};
}

std::vector<Which> keyed(const std::vector<int64_t>& keys) {
  std::vector<Which> out;
  // 250 keys become three conditions of 100, 100 and 50 keys; no keys give no condition, so an
  // empty IN list is never built.
  for (size_t i = 0; i < keys.size(); i += KEYS_PER_QUERY) {
    const size_t n = std::min(KEYS_PER_QUERY, keys.size() - i);
    out.push_back({"F.BLKODU IN (" + marks(n) + ")", db::Params(keys.begin() + i, keys.begin() + i + n)});
  }
  return out;
}

using Invoices = std::map<int64_t, ErpInvoice>;

void read_headers(db::ErpClient& c, db::Connection& con, const Which& w, Invoices& out) {
  const db::ResultSet rs = con.execute(
      "SELECT F.BLKODU, F.FATURA_NO, F.CARIKODU, F.SUBE_KODU, F.KAYDEDEN, F.TARIHI, F.TOPLAM_GENEL_KPB, "
      "COALESCE(F.IPTAL, 0), COALESCE(F.SILINDI, 0) FROM " + c.table_sql("FATURA") + " F WHERE " + w.where,
      w.params);
  for (const db::Row& row : rs.rows) {
    // Indexing by key keeps one entry per invoice even when several conditions return it.
    ErpInvoice& inv = out[row.at(0).as_int()];
    inv.blftkodu = row.at(0).as_int();
    inv.fatura_no = util::trim(row.at(1).as_text());
    inv.carikodu = util::trim(row.at(2).as_text());
    inv.sube = util::trim(row.at(3).as_text());
    inv.kaydeden = util::trim(row.at(4).as_text());
    inv.tarih = row.at(5).as_text();
    inv.genel = row.at(6).as_double();
    inv.iptal = row.at(7).as_int() != 0;
    inv.silindi = row.at(8).as_int() != 0;
  }
}

void read_lines(db::ErpClient& c, db::Connection& con, const Which& w, Invoices& out) {
  // The join to FATURA gives the statement the alias F, so the condition that chose the headers
  // also chooses their lines.
  const db::ResultSet rs = con.execute(
      "SELECT H.BLFTKODU, H.EKBILGI_1, H.KDV_ORANI, SUM(H.KPB_KDVLI_TUTAR), COUNT(*) FROM " + c.table_sql("FATURAHR") +
          " H JOIN " + c.table_sql("FATURA") + " F ON F.BLKODU = H.BLFTKODU WHERE " + w.where +
          " GROUP BY H.BLFTKODU, H.EKBILGI_1, H.KDV_ORANI",
      w.params);
  for (const db::Row& row : rs.rows) {
    auto inv = out.find(row.at(0).as_int());
    const auto sale = util::parse_number(util::trim(row.at(1).as_text()));
    // The sale key comes from a text column, so blank, non-numeric, zero or negative content is
    // passed over, as are lines of invoices without an entry in `out`.
    if (inv == out.end() || !sale || *sale <= 0) continue;  // not a sale this program wrote
    InvoiceSaleLines& lines = inv->second.sales[static_cast<int64_t>(*sale)];
    const double amount = row.at(3).as_double();
    // A sale arrives as one row per VAT rate and is added up here. Two lines of 110 in all at rate
    // 10 and one of 240 at rate 20 give 3 lines, a tutar of 350 and by_rate {10: 110, 20: 240}.
    lines.lines += static_cast<int>(row.at(4).as_int());
    lines.tutar += amount;
    lines.by_rate[row.at(2).as_double()] += amount;
  }
}

// The cash box of each closed invoice, from its collection row.
void read_kasa(db::ErpClient& c, db::Connection& con, const std::vector<int64_t>& keys, Invoices& out) {
  for (size_t i = 0; i < keys.size(); i += KEYS_PER_QUERY) {
    const size_t n = std::min(KEYS_PER_QUERY, keys.size() - i);
    db::Params params;
    for (size_t k = i; k < i + n; ++k) params.emplace_back(invoice::entegrasyon(invoice::ENTEGRASYON_TAHSILAT, keys[k]));
    const db::ResultSet rs = con.execute("SELECT ENTEGRASYON, KASA_ADI FROM " + c.table_sql("CARIHR") +
                                             " WHERE ENTEGRASYON IN (" + marks(n) + ") AND COALESCE(SILINDI, 0) = 0",
                                         params);
    for (const db::Row& row : rs.rows) {
      const std::string ent = util::trim(row.at(0).as_text());
      // The invoice key is recovered from what follows the prefix in ENTEGRASYON, because the
      // collection row is matched by that text and the query returns no separate key.
      const auto key = util::parse_number(ent.substr(invoice::ENTEGRASYON_TAHSILAT.size()));
      auto inv = key ? out.find(static_cast<int64_t>(*key)) : out.end();
      // An invoice without a collection row keeps `kasa` absent, which means open; a row with a
      // blank name still sets it, to an empty text.
      if (inv != out.end()) inv->second.kasa = util::trim(row.at(1).as_text());
    }
  }
}

// Reads the invoices `which` names that are not among `have`.
void read_invoices(db::ErpClient& c, db::Connection& con, const std::vector<Which>& which, DayFacts& facts) {
  Invoices found;
  // Headers must come first: read_lines and read_kasa only add to entries that exist and never
  // create one.
  for (const Which& w : which) read_headers(c, con, w, found);
  std::set<int64_t> have;
  for (const auto& inv : facts.invoices) have.insert(inv.blftkodu);
  // Known invoices are dropped before lines are read; otherwise the same invoice would be appended
  // to the facts twice and its amounts counted double.
  for (auto it = found.begin(); it != found.end();) it = have.count(it->first) ? found.erase(it) : std::next(it);
  if (found.empty()) return;
  std::vector<int64_t> keys;
  for (const auto& [k, inv] : found) keys.push_back(k);
  // The range's own statement reads lines of invoices just dropped as known; they are skipped.
  for (const Which& w : which) read_lines(c, con, w, found);
  read_kasa(c, con, keys, found);
  // The map hands the invoices over in rising key order within this batch.
  for (auto& [k, inv] : found) facts.invoices.push_back(std::move(inv));
}

}  // namespace

// Also serves as a check, since an impossible date throws ValueError. "2023-12-31" gives
// "2024-01-01".
std::string next_day(const std::string& day) {
  const auto d = std::chrono::year_month_day{std::chrono::sys_days{day_of(day)} + std::chrono::days{1}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

void read_day_invoices(db::ErpClient& client, db::Connection& con, const std::vector<int64_t>& blftkodlari,
                       DayFacts& facts) {
  read_invoices(client, con, {dated(facts.query)}, facts);
  // Taken after the dated read, so only invoices dated outside the range cost another query.
  std::set<int64_t> have;
  for (const auto& inv : facts.invoices) have.insert(inv.blftkodu);
  std::vector<int64_t> missing;
  // The set removes keys named more than once, and keys of zero or less are not looked up.
  for (int64_t k : std::set<int64_t>(blftkodlari.begin(), blftkodlari.end()))
    if (k > 0 && !have.count(k)) missing.push_back(k);
  if (!missing.empty()) read_invoices(client, con, keyed(missing), facts);
}

void read_invoices_of_sales(db::ErpClient& client, db::Connection& con, const std::vector<int64_t>& sales,
                            DayFacts& facts, int64_t lookback) {
  if (sales.empty()) return;
  // The mark bounds the search to recent lines: with a mark of 5000 and a lookback of 2000, only
  // line keys above 3000 are searched. A lookback larger than the mark starts from 0.
  const int64_t mark = client.key_mark(con, client.table_sql("FATURAHR"), client.sequences().faturahr);
  std::set<int64_t> invoices;
  for (size_t i = 0; i < sales.size(); i += KEYS_PER_QUERY) {
    const size_t n = std::min(KEYS_PER_QUERY, sales.size() - i);
    // The lower bound goes in first because its placeholder precedes the IN list. Sale keys follow
    // as text, the form EKBILGI_1 is read in.
    db::Params params{std::max<int64_t>(mark - lookback, 0)};
    for (size_t k = i; k < i + n; ++k) params.emplace_back(std::to_string(sales[k]));
    const db::ResultSet rs = con.execute("SELECT DISTINCT BLFTKODU FROM " + client.table_sql("FATURAHR") +
                                             " WHERE BLKODU > ? AND EKBILGI_1 IN (" + marks(n) + ")",
                                         params);
    // One invoice can hold sales from different batches; the set keeps its key once.
    for (const db::Row& row : rs.rows) invoices.insert(row.at(0).as_int());
  }
  std::set<int64_t> have;
  for (const auto& inv : facts.invoices) have.insert(inv.blftkodu);
  std::vector<int64_t> missing;
  for (int64_t k : invoices)
    if (!have.count(k)) missing.push_back(k);
  if (!missing.empty()) read_invoices(client, con, keyed(missing), facts);
}

}  // namespace qorvel::report

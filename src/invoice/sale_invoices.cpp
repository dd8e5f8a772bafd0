/*
 * Finds the live invoices holding a pending sale by joining two reads of invoice lines. The
 * constructor fixes a mark at the highest line key, notes the keys below it that have no row yet,
 * and counts the window's lines per sale and invoice into known_. invoices_of then reads the lines
 * past the window for one record and adds them to those counts. Both paths keep only invoices that
 * are neither cancelled nor deleted.
 */
#include "invoice/sale_invoices.h"

#include <algorithm>

#include "db/key_gaps.h"
#include "invoice/sale_line_span.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {

constexpr size_t kKeysPerQuery = 100;

// Keeps one entry per invoice by summing line counts: 3 lines from the window and 2 from a later
// read become one invoice with 5.
void add_found(std::vector<SaleInvoice>& list, const SaleInvoice& inv) {
  for (auto& have : list) {
    if (have.blftkodu != inv.blftkodu) continue;
    have.lines += inv.lines;
    return;
  }
  list.push_back(inv);
}

}  // namespace

SaleInvoiceIndex::SaleInvoiceIndex(db::ErpClient& client, db::Connection& con, const std::vector<int64_t>& keys,
                                   const std::string& line_generator, int64_t lookback, int64_t in_flight)
    : client_(client) {
  since_ = client.key_mark(con, client.table_sql("FATURAHR"), line_generator);
  // Has to follow the mark and precede the window count, because it sets recent_from_, the upper
  // bound of that count.
  find_unseen(con, in_flight);
  // Clamped at zero for short histories: a mark of 40000 with a lookback of 100000 starts at 0.
  const int64_t from = std::max<int64_t>(since_ - lookback, 0);
  const std::set<int64_t> wanted(keys.begin(), keys.end());
  // The window ends where each record's own read begins, so no line counts twice.
  const SaleLineCounts counts =
      client.sale_lines().with_span(client.database_name(), [&](db::SaleLines::Span& span) {
        // The span is filled up to since_ even when the count below stops earlier at recent_from_.
        bring_span_up_to(client, con, span, from, since_, in_flight);
        return sale_lines_in(span, wanted, recent_from_);
      });
  std::set<int64_t> invoices;
  for (const auto& [sale, of_sale] : counts)
    for (const auto& [invoice, lines] : of_sale) invoices.insert(invoice);
  // Span lines hold only the sale and invoice keys, so the invoice's state and number are read
  // here. Invoices absent from `live` are dropped from the counts below.
  const std::map<int64_t, std::string> live = live_invoices(con, invoices);
  for (const auto& [sale, of_sale] : counts)
    for (const auto& [invoice, lines] : of_sale)
      if (auto it = live.find(invoice); it != live.end()) known_[sale].push_back({invoice, it->second, lines});
}

std::map<int64_t, std::string> SaleInvoiceIndex::live_invoices(db::Connection& con,
                                                               const std::set<int64_t>& invoices) const {
  std::map<int64_t, std::string> live;
  const std::vector<int64_t> all(invoices.begin(), invoices.end());
  for (size_t i = 0; i < all.size(); i += kKeysPerQuery) {
    const size_t end = std::min(all.size(), i + kKeysPerQuery);
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(i);
    // The parameters are a slice of `all`, at most 100 long, and the placeholder list is sized
    // from it.
    const db::Params params(first, first + static_cast<std::ptrdiff_t>(end - i));
    const db::ResultSet rs = con.execute(
        "SELECT BLKODU, FATURA_NO FROM " + client_.table_sql("FATURA") + " WHERE BLKODU IN (" +
            util::join(std::vector<std::string>(params.size(), "?"), ", ") +
            ") AND COALESCE(IPTAL, 0) = 0 AND COALESCE(SILINDI, 0) = 0",
        params);
    for (const db::Row& row : rs.rows) live[row.at(0).as_int()] = util::trim(row.at(1).as_text());
  }
  return live;
}

void SaleInvoiceIndex::find_unseen(db::Connection& con, int64_t in_flight) {
  const int64_t from = std::max<int64_t>(since_ - in_flight, 0);
  // With a mark of 50000 and in_flight 2000, the holes between 48000 and 50000 are listed. If they
  // can be named, later reads start after 50000 and add those keys; if not, they start after 48000
  // and the list stays empty.
  auto gaps = db::keys_without_rows(con, client_.table_sql("FATURAHR"), from, since_, kKeysPerQuery);
  // Too many holes to name (rolled back or undone invoices): read the whole band again instead.
  recent_from_ = gaps ? since_ : from;
  unseen_ = gaps.value_or(std::vector<int64_t>{});
}

SaleInvoiceIndex::ByKey SaleInvoiceIndex::read(db::Connection& con, const LineRange& lines,
                                               const std::vector<int64_t>& keys) const {
  ByKey out;
  if (keys.empty()) return out;
  std::vector<std::string> texts;
  for (int64_t k : keys) texts.push_back(std::to_string(k));
  // The bounds are least and greatest as text, not as numbers: for 95, 100 and 1200 they are "100"
  // and "95", and "1200" lies between them.
  const auto [lowest, highest] = std::minmax_element(texts.begin(), texts.end());
  // Parameters are positional and must follow the order of the placeholders: the line mark, the
  // extra line keys, the two text bounds, then the sale keys.
  db::Params params{lines.after};
  std::string where = "H.BLKODU > ?";
  // The parentheses keep the OR from escaping the sale and live-invoice conditions joined to it
  // with AND.
  if (!lines.also.empty()) {
    where = "(" + where + " OR H.BLKODU IN (" + util::join(std::vector<std::string>(lines.also.size(), "?"), ", ") +
            "))";
    params.insert(params.end(), lines.also.begin(), lines.also.end());
  }
  params.emplace_back(*lowest);
  params.emplace_back(*highest);
  for (const auto& t : texts) params.emplace_back(t);
  // The line keys bound the read. Every sale key lies between the least and
  // the greatest of the keys as texts: that cheap comparison turns away nearly
  // every line before the IN list compares it key by key.
  const std::string sql =
      "SELECT H.EKBILGI_1, F.BLKODU, F.FATURA_NO, COUNT(*) FROM " + client_.table_sql("FATURAHR") + " H JOIN " +
      client_.table_sql("FATURA") + " F ON F.BLKODU = H.BLFTKODU WHERE " + where +
      " AND H.EKBILGI_1 >= ? AND H.EKBILGI_1 <= ? AND H.EKBILGI_1 IN (" +
      util::join(std::vector<std::string>(keys.size(), "?"), ", ") +
      ") AND COALESCE(F.IPTAL, 0) = 0 AND COALESCE(F.SILINDI, 0) = 0 GROUP BY H.EKBILGI_1, F.BLKODU, F.FATURA_NO";
  const db::ResultSet rs = con.execute(sql, params);
  for (const db::Row& row : rs.rows) {
    const std::string key = util::trim(row.at(0).as_text());
    SaleInvoice inv{row.at(1).as_int(), util::trim(row.at(2).as_text()), static_cast<int>(row.at(3).as_int())};
    try {
      add_found(out[std::stoll(key)], inv);
    } catch (const std::exception&) {
      // Not a key this program wrote.
    }
  }
  return out;
}

std::vector<SaleInvoice> SaleInvoiceIndex::invoices_of(db::Connection& con, int64_t bekleme_blkodu) {
  std::vector<SaleInvoice> found;
  // Copied, so the counts added below do not build up in known_ over repeated calls.
  if (auto it = known_.find(bekleme_blkodu); it != known_.end()) found = it->second;
  // Runs a query on each call, so lines visible to `con` since the window was read are found.
  ByKey recent = read(con, {recent_from_, unseen_}, {bekleme_blkodu});
  for (const auto& inv : recent[bekleme_blkodu]) add_found(found, inv);
  return found;
}

// Unlike the searches above, this does not look at the cancelled or deleted flags; a cancelled
// invoice still exists here.
bool invoice_exists(db::ErpClient& client, db::Connection& con, int64_t blftkodu) {
  return !con.execute("SELECT 1 FROM " + client.table_sql("FATURA") + " WHERE BLKODU = ?", {blftkodu}).rows.empty();
}

std::vector<SaleInvoice> without_partials(const std::vector<SaleInvoice>& found,
                                          const std::set<int64_t>& partial_blftkodlari) {
  std::vector<SaleInvoice> out;
  for (const auto& inv : found)
    if (!partial_blftkodlari.count(inv.blftkodu)) out.push_back(inv);
  return out;
}

}  // namespace qorvel::invoice

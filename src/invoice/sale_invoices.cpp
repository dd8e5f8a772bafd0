#include "invoice/sale_invoices.h"

#include <algorithm>

#include "db/firebird_erp.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {

constexpr size_t kKeysPerQuery = 100;

// Highest FATURAHR key: the generator on Firebird (which has no descending
// index for MAX), the clustered key on SQL Server.
int64_t highest_line_key(db::ErpClient& client, db::Connection& con, const std::string& generator) {
  db::ResultSet rs;
  if (client.backend() == db::ErpBackend::Firebird) {
    rs = con.execute("SELECT GEN_ID(" + db::checked_generator_name(generator) + ", 0) FROM RDB$DATABASE");
  } else {
    rs = con.execute("SELECT MAX(BLKODU) FROM " + client.table_sql("FATURAHR"));
  }
  if (rs.rows.empty() || rs.rows[0].empty() || rs.rows[0][0].is_null()) return 0;
  return rs.rows[0][0].as_int();
}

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
                                   const std::string& line_generator, int64_t lookback)
    : client_(client) {
  since_ = highest_line_key(client, con, line_generator);
  for (size_t i = 0; i < keys.size(); i += kKeysPerQuery) {
    const size_t end = std::min(keys.size(), i + kKeysPerQuery);
    ByKey part = read(con, std::max<int64_t>(since_ - lookback, 0), {keys.begin() + i, keys.begin() + end});
    for (auto& [k, list] : part) known_[k] = std::move(list);
  }
}

SaleInvoiceIndex::ByKey SaleInvoiceIndex::read(db::Connection& con, int64_t after,
                                               const std::vector<int64_t>& keys) const {
  ByKey out;
  if (keys.empty()) return out;
  std::vector<std::string> marks(keys.size(), "?");
  db::Params params{after};
  for (int64_t k : keys) params.emplace_back(std::to_string(k));
  // The range on the line key is what bounds the read; EKBILGI_1 is then compared row by row.
  const std::string sql =
      "SELECT H.EKBILGI_1, F.BLKODU, F.FATURA_NO, COUNT(*) FROM " + client_.table_sql("FATURAHR") + " H JOIN " +
      client_.table_sql("FATURA") + " F ON F.BLKODU = H.BLFTKODU WHERE H.BLKODU > ? AND H.EKBILGI_1 IN (" +
      util::join(marks, ", ") + ") AND COALESCE(F.IPTAL, 0) = 0 AND COALESCE(F.SILINDI, 0) = 0" +
      " GROUP BY H.EKBILGI_1, F.BLKODU, F.FATURA_NO";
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
  if (auto it = known_.find(bekleme_blkodu); it != known_.end()) found = it->second;
  ByKey recent = read(con, since_, {bekleme_blkodu});
  for (const auto& inv : recent[bekleme_blkodu]) add_found(found, inv);
  return found;
}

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

/*
 * Checks drafts and records against the ERP before an invoice is made. One half runs the
 * pre-flight over the drafts on a single connection and can mark the lines that are short for all
 * drafts together. The other half reads the shortages of all records once and then hands out the
 * remaining stock record by record in memory. Both compare products with shortages through the
 * same match keys.
 */
#include "transfer/draft_checks.h"

#include <set>

#include "invoice/preflight.h"
#include "invoice/stok_kontrol.h"
#include "transfer/candidates.h"
#include "transfer/run_texts.h"
#include "util/text.h"

namespace qorvel::transfer {

namespace {

// The record's demand on one short card (unresolved products have none on hand).
double demand_on(const std::vector<parser::BeklemeProduct>& products, const invoice::StokYetersizlik& s) {
  const std::set<std::string> keys = invoice::shortage_match_keys({s});
  double need = 0.0;
  for (const auto& p : products)
    if (invoice::product_has_shortage(p, keys)) need += p.miktari;
  return need;
}

// Names the card by its stock code, or by the barcode when there is no code.
std::string short_text(const invoice::StokYetersizlik& s, double need, double left) {
  const std::string code = s.stok_kodu.empty() ? s.barkod : s.stok_kodu;
  return code + " (istenen " + invoice::stok_qty_text(need) + ", kalan " + invoice::stok_qty_text(left) + ")";
}

// Pools the products of all drafts before asking: two drafts of 6 against 10 on hand are each
// covered alone but short together, and both get the mark.
void mark_shortages(db::ErpClient& client, db::Connection& con, std::vector<InvoiceDraft>& drafts) {
  std::vector<parser::BeklemeProduct> all;
  for (const auto& d : drafts) all.insert(all.end(), d.products.begin(), d.products.end());
  const std::set<std::string> keys = invoice::shortage_match_keys(invoice::check_stok_yeterli(client, con, all));
  for (auto& d : drafts) d.shortage_keys = keys;
}

}  // namespace

void add_preflight_warnings(db::ErpClient& client, const config::AppConfig& cfg, std::vector<InvoiceDraft>& drafts,
                            const std::function<void(const InvoiceDraft&)>& step, bool mark_stock) {
  if (drafts.empty()) return;
  // The connection is closed on both ways out, also when `step` or a check throws.
  auto con = client.connect();
  try {
    invoice::Preflight check(client, *con, cfg);
    for (auto& d : drafts) {
      if (step) step(d);
      invoice::PreflightDraft p;
      p.records = {&d.row};
      p.products = &d.products;
      p.full_transfer = d.full_transfer;
      p.record_total = d.records_toplam;
      d.warnings = check.warnings(p);
    }
    if (mark_stock) mark_shortages(client, *con, drafts);
  } catch (...) {
    con->close();
    throw;
  }
  con->close();
}

StockSplit split_by_stock(db::ErpClient& client, db::Connection& con, const std::vector<db::BeklemeRow>& rows,
                          bool as_one) {
  StockSplit out;
  std::vector<invoice::StokYetersizlik> shortages = invoice::check_stok_yeterli(client, con, products_of(rows));
  if (shortages.empty()) {
    out.covered = rows;
    return out;
  }
  // left[i] is what remains of the card in shortages[i]; the two lists keep the same order
  // throughout.
  std::vector<double> left;
  for (const auto& s : shortages) left.push_back(s.kalan);
  // A single short card leaves out all records of a joint invoice, each with the same text.
  if (as_one) {
    std::vector<std::string> parts;
    for (const auto& s : shortages) parts.push_back(short_text(s, s.istenen, s.kalan));
    for (const auto& row : rows) out.short_lines.push_back(blkodu_line(row.blkodu, "stok yetersiz: " + util::join(parts, "; ")));
    return out;
  }
  for (const auto& row : rows) {
    const auto products = parser::parse_dataset(row.dataset);
    std::vector<double> need(shortages.size(), 0.0);
    std::vector<std::string> parts;
    for (size_t i = 0; i < shortages.size(); ++i) {
      need[i] = demand_on(products, shortages[i]);
      // The margin absorbs rounding in sums of fractional quantities, where 0.1 + 0.2 comes out
      // slightly above 0.3.
      if (need[i] - left[i] > 0.000001) parts.push_back(short_text(shortages[i], need[i], left[i]));
    }
    if (!parts.empty()) {
      out.short_lines.push_back(blkodu_line(row.blkodu, "stok yetersiz: " + util::join(parts, "; ")));
      continue;
    }
    // Only a covered record uses up stock. With 10 on hand and needs of 6, 5 and 4, the first
    // leaves 4, the second is left out, and the third still fits.
    for (size_t i = 0; i < shortages.size(); ++i) left[i] -= need[i];
    out.covered.push_back(row);
  }
  return out;
}

}  // namespace qorvel::transfer

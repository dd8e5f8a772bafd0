/*
 * Matches ERP invoice lines back to the products of a pending record, to tell what is already
 * invoiced and what is left. invoiced_lines reads the lines carrying one record's key;
 * split_by_invoices groups such lines by invoice and divides the record's products by them.
 * sales_on_live_invoices works apart from these and finds only an invoice number for each key.
 * Both queries treat a null cancelled or deleted flag as zero, so such an invoice counts as live.
 */
#include "invoice/record_invoices.h"

#include <cmath>
#include <exception>
#include <map>
#include <string>

#include "invoice/transfer_verify.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {

bool same_product(const parser::BeklemeProduct& p, const InvoicedLine& l) {
  // Only the product's codes are trimmed here; the line's code was trimmed when invoiced_lines
  // read it.
  const bool code = util::trim(p.stok_kodu) == l.stokkodu || util::trim(p.lookup_code()) == l.stokkodu;
  // The extra 1e-9 keeps a difference of exactly QTY_TOL a match despite floating-point rounding.
  return code && std::fabs(p.miktari - l.miktar) <= QTY_TOL + 1e-9;
}

// Indexes of distinct unclaimed products matching every line; empty when one has none.
std::vector<size_t> match_lines(const std::vector<parser::BeklemeProduct>& products, const std::vector<bool>& claimed,
                                const std::vector<const InvoicedLine*>& lines) {
  // Works on a copy, so a failed match leaves the caller's claims as they were. Marking each hit
  // means two equal lines need two equal products.
  std::vector<bool> taken = claimed;
  std::vector<size_t> out;
  for (const InvoicedLine* l : lines) {
    bool found = false;
    for (size_t i = 0; i < products.size() && !found; ++i) {
      if (taken[i] || !same_product(products[i], *l)) continue;
      taken[i] = true;
      out.push_back(i);
      found = true;
    }
    // One line without a product discards the matches found before it: an invoice is held whole or
    // not at all.
    if (!found) return {};
  }
  return out;
}

}  // namespace

std::vector<InvoicedLine> invoiced_lines(db::ErpClient& client, db::Connection& con, int64_t bekleme_blkodu) {
  std::vector<InvoicedLine> out;
  const db::ResultSet rs = con.execute(
      "SELECT F.BLKODU, F.FATURA_NO, H.STOKKODU, H.MIKTARI FROM " + client.table_sql("FATURAHR") + " H JOIN " +
          client.table_sql("FATURA") +
          " F ON F.BLKODU = H.BLFTKODU WHERE H.EKBILGI_1 = ? AND COALESCE(F.IPTAL, 0) = 0 AND "
          "COALESCE(F.SILINDI, 0) = 0 ORDER BY F.BLKODU, H.BLKODU",
      {std::to_string(bekleme_blkodu)});
  for (const db::Row& r : rs.rows)
    out.push_back({r.at(0).as_int(), util::trim(r.at(1).as_text()), util::trim(r.at(2).as_text()), r.at(3).as_double()});
  return out;
}

std::map<int64_t, std::string> sales_on_live_invoices(db::ErpClient& client, db::Connection& con,
                                                      const std::vector<int64_t>& keys) {
  constexpr size_t kKeysPerQuery = 100;
  std::map<int64_t, std::string> out;
  // 250 keys run as queries of 100, 100 and 50; an empty list runs none.
  for (size_t i = 0; i < keys.size(); i += kKeysPerQuery) {
    db::Params params;
    for (size_t j = i; j < keys.size() && j < i + kKeysPerQuery; ++j) params.emplace_back(std::to_string(keys[j]));
    const db::ResultSet rs = con.execute(
        "SELECT H.EKBILGI_1, F.FATURA_NO FROM " + client.table_sql("FATURAHR") + " H JOIN " +
            client.table_sql("FATURA") + " F ON F.BLKODU = H.BLFTKODU WHERE H.EKBILGI_1 IN (" +
            util::join(std::vector<std::string>(params.size(), "?"), ", ") +
            ") AND COALESCE(F.IPTAL, 0) = 0 AND COALESCE(F.SILINDI, 0) = 0 ORDER BY F.BLKODU",
        params);
    for (const db::Row& r : rs.rows) {
      try {
        // emplace keeps the entry already there, and rows come by ascending F.BLKODU, so a sale on
        // invoices 7 and 9 gets the number of 7.
        out.emplace(std::stoll(util::trim(r.at(0).as_text())), util::trim(r.at(1).as_text()));
      } catch (const std::exception&) {
        // Not a key this program wrote.
      }
    }
  }
  return out;
}

RecordInvoicing split_by_invoices(const db::BeklemeRow& record, const std::vector<InvoicedLine>& lines) {
  RecordInvoicing out;
  const std::vector<parser::BeklemeProduct> products = parser::parse_dataset(record.dataset);
  // The pointers refer into `lines`, which outlives this map. Its order makes invoices claim
  // products by ascending key.
  std::map<int64_t, std::vector<const InvoicedLine*>> by_invoice;
  for (const InvoicedLine& l : lines) by_invoice[l.blftkodu].push_back(&l);
  std::vector<bool> claimed(products.size(), false);
  for (const auto& [blftkodu, of_invoice] : by_invoice) {
    const std::string& no = of_invoice.front()->fatura_no;
    // The rewrite stamped its number: the invoice's products were cut out.
    if (!no.empty() && record.fis_notu.find(no) != std::string::npos) continue;
    const std::vector<size_t> held = match_lines(products, claimed, of_invoice);
    if (held.empty()) continue;  // an earlier part, cut out of the record
    for (size_t i : held) claimed[i] = true;
    if (out.blftkodu == 0) {
      out.blftkodu = blftkodu;
      out.fatura_no = no;
    }
  }
  // Both lists keep the record's order: with only B claimed among A, B, C, invoiced is B and
  // remaining is A, C.
  for (size_t i = 0; i < products.size(); ++i) (claimed[i] ? out.invoiced : out.remaining).push_back(products[i]);
  return out;
}

}  // namespace qorvel::invoice

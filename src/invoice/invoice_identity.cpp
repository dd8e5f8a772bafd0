/*
 * Decides whether the invoice now stored under a key is the one that was recorded. The recorded
 * side comes from a trail or the caller, the stored side from one FATURA query and one FATURAHR
 * query, and compare_identity sets them against each other without touching the database. Fields
 * that were not recorded are skipped, so they can never cause a difference.
 */
#include "invoice/invoice_identity.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "invoice/transfer_verify.h"
#include "util/text.h"

namespace qorvel::invoice {

InvoiceIdentity identity_of(const archive::InvoiceTrail& trail) {
  InvoiceIdentity id;
  id.blftkodu = trail.blftkodu;
  id.fatura_no = trail.fatura_no;
  id.carikodu = trail.carikodu;
  if (trail.toplam != 0.0) id.toplam = trail.toplam;  // 0: not recorded by older versions
  id.sales = trail.all_bekleme_blkodlari();
  return id;
}

bool IdentityCheck::other_sale() const {
  // Matches the exact label compare_identity pushes for differing sales; the two texts must change
  // together.
  return std::find(differences.begin(), differences.end(), "satış") != differences.end();
}

StoredInvoice read_stored_invoice(db::ErpClient& client, db::Connection& con, int64_t blftkodu) {
  StoredInvoice s;
  const db::ResultSet head = con.execute(
      "SELECT FATURA_NO, CARIKODU, TOPLAM_GENEL_KPB FROM " + client.table_sql("FATURA") + " WHERE BLKODU = ?",
      {blftkodu});
  // No header row leaves found false, which compare_identity reports as missing.
  if (head.rows.empty()) return s;
  s.found = true;
  s.fatura_no = util::trim(head.rows[0].at(0).as_text());
  s.carikodu = util::trim(head.rows[0].at(1).as_text());
  s.toplam = head.rows[0].at(2).as_double();
  // The set drops repeats, since several lines can come from one sale, and sorts the keys as text,
  // so "10" comes before "9".
  std::set<std::string> sales;
  for (const db::Row& r :
       con.execute("SELECT EKBILGI_1 FROM " + client.table_sql("FATURAHR") + " WHERE BLFTKODU = ?", {blftkodu}).rows)
    sales.insert(util::trim(r.at(0).as_text()));
  s.sales.assign(sales.begin(), sales.end());
  return s;
}

IdentityCheck compare_identity(const InvoiceIdentity& expected, const StoredInvoice& stored) {
  IdentityCheck c;
  c.stored = stored;
  // The state keeps its default, missing, and no differences are listed.
  if (!stored.found) return c;
  // An empty recorded field was not recorded: every invoice written has both.
  const std::string no = util::trim(expected.fatura_no), cari = util::trim(expected.carikodu);
  if (!no.empty() && no != stored.fatura_no) c.differences.push_back("fatura no");
  if (!cari.empty() && cari != stored.carikodu) c.differences.push_back("cari");
  // The extra 1e-9 keeps a gap equal to the tolerance from failing through floating-point
  // rounding.
  if (expected.toplam && std::fabs(*expected.toplam - stored.toplam) > MONEY_TOL + 1e-9)
    c.differences.push_back("toplam");
  if (!expected.sales.empty()) {
    // The recorded keys go through a set of strings too, which gives both sides the same text
    // order and makes plain vector equality a comparison of sets.
    std::set<std::string> want;
    for (int64_t k : expected.sales) want.insert(std::to_string(k));
    if (std::vector<std::string>(want.begin(), want.end()) != stored.sales) c.differences.push_back("satış");
  }
  // One difference is enough for other; a record with nothing to compare counts as same.
  c.state = c.differences.empty() ? IdentityState::same : IdentityState::other;
  return c;
}

IdentityCheck check_identity(db::ErpClient& client, db::Connection& con, const InvoiceIdentity& expected) {
  return compare_identity(expected, read_stored_invoice(client, con, expected.blftkodu));
}

std::string stored_text(const StoredInvoice& stored) {
  std::string no = stored.fatura_no.empty() ? "numarasız fatura" : stored.fatura_no;
  if (stored.sales.empty()) return no + " (satış bilgisi yok)";
  return no + " (satış " + util::join(stored.sales, ", ") + ")";
}

std::string sales_text(const std::vector<int64_t>& sales) {
  std::vector<std::string> parts;
  for (int64_t k : sales) parts.push_back(std::to_string(k));
  // With no recorded sales the text becomes "satış ?".
  return "satış " + (parts.empty() ? std::string("?") : util::join(parts, ", "));
}

}  // namespace qorvel::invoice

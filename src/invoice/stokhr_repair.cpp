/*
 * Finds stock moves whose KPB_CMIK is below their invoice line's quantity and raises them to it.
 * find_stokhr_qty_mismatches only reads and returns the list; apply_stokhr_qty_fixes takes such a
 * list and writes on a second connection. Since rows may change between the two calls, the update
 * tests each move again.
 */
#include "invoice/stokhr_repair.h"

#include "util/errors.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {

// The selected columns are read by position in find_stokhr_qty_mismatches, so both must change
// together. `invoices` carries its placeholders ahead of the LIKE one.
std::string mismatch_sql(const db::ErpClient& c, const std::string& invoices, const std::string& like_clause) {
  auto zero = [&](const char* e) { return c.sql_null_or(e, "0"); };
  return "SELECT f.BLKODU, f.FATURA_NO, h.BLKODU, s.BLKODU, h.STOKKODU, h.STOK_ADI, h.MIKTARI, s.MIKTARI, "
         "s.KPB_CMIK, s.KPB_CMIK_M FROM " +
         c.table_sql("FATURA") + " f JOIN " + c.table_sql("FATURAHR") + " h ON h.BLFTKODU = f.BLKODU JOIN " +
         c.table_sql("STOKHR") + " s ON s.BLFHKODU = h.BLKODU WHERE " + invoices + " AND " +
         zero("f.SILINDI") + " = 0 AND " + zero("s.SILINDI") + " = 0 AND (s.ENTEGRASYON LIKE ?" + like_clause +
         " OR s.EVRAK_NO = f.FATURA_NO) AND " + zero("h.MIKTARI") + " > " + zero("s.KPB_CMIK") +
         " + 0.001 ORDER BY f.FATURA_NO, h.SIRA_NO, s.BLKODU";
}

std::string text_of(const db::Value& v) { return util::trim(v.as_text()); }

}  // namespace

std::string qty_label(double v) { return util::format_qty(v); }

std::vector<StokhrMismatch> find_stokhr_qty_mismatches(db::ErpClient& client, std::string_view prefix) {
  std::string p = util::trim(prefix);
  if (p.empty()) p = "GR";
  if (util::utf8_length(p) < 2) throw ValueError("Önek en az 2 karakter olmalı.");
  db::Params params;
  // This fills `params` for the invoice condition first; the marker pattern must be appended after
  // it to match the placeholders.
  const std::string invoices = client.sql_starts_with("f.FATURA_NO", p, params);
  db::LikePrefix marker = client.like_prefix("FT_");
  params.emplace_back(marker.pattern);
  std::unique_ptr<db::Connection> con = client.connect();
  // No commit follows, as this transaction only reads.
  db::TransactionGuard read_only(*con);
  db::ResultSet rs = con->execute(mismatch_sql(client, invoices, marker.clause), params);
  std::vector<StokhrMismatch> out;
  for (const db::Row& r : rs.rows)
    out.push_back({r.at(0).as_int(), text_of(r.at(1)), r.at(2).as_int(), r.at(3).as_int(), text_of(r.at(4)),
                   text_of(r.at(5)), r.at(6).as_double(), r.at(7).as_double(), r.at(8).as_double(),
                   r.at(9).as_double()});
  return out;
}

int64_t apply_stokhr_qty_fixes(db::ErpClient& client, const std::vector<StokhrMismatch>& rows) {
  if (rows.empty()) return 0;
  std::unique_ptr<db::Connection> con = client.connect();
  db::TransactionGuard guard(*con);
  // The WHERE clause repeats the shortage test. With a line quantity of 5, a move at 3 passes
  // (3.001 < 5) and is set to 5; run again, 5.001 < 5 fails and nothing changes.
  std::unique_ptr<db::Statement> update = con->prepare(
      "UPDATE " + client.table_sql("STOKHR") +
      " SET MIKTARI = ?, MIKTAR_2 = ?, KPB_CMIK = ?, KPB_CMIK_M = ? WHERE BLKODU = ? AND " +
      client.sql_null_or("SILINDI", "0") + " = 0 AND " + client.sql_null_or("KPB_CMIK", "0") + " + 0.001 < ?");
  int64_t updated = 0;
  for (const StokhrMismatch& m : rows) {
    double q = m.yeni_miktar();
    // A line quantity of zero or less is never written to a move.
    if (q <= 0) continue;
    db::ResultSet rs = update->execute({q, q, q, q, m.sh_blkodu, q});
    if (rs.affected > 0) updated += rs.affected;
  }
  // Reached only after every row has run, so an exception midway leaves the whole list
  // uncommitted.
  guard.commit();
  return updated;
}

}  // namespace qorvel::invoice

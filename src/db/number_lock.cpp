// The lock every writer of an invoice-number prefix passes, taken with the
// engine's own row or key-range locks inside the invoice's transaction.
#include <algorithm>
#include <string>

#include "db/number_lock.h"
#include "db/fb_session.h"
#include "util/text.h"

namespace qorvel::db {

namespace {

// A conflict the engine reports after its lock wait: the statement failed,
// the transaction goes on. Firebird reports both a wait that ran out and a
// holder that committed meanwhile as SQLSTATE 40001; SQL Server's lock
// time-out (1222) leaves the transaction open, its deadlock does not.
bool lock_conflict(bool firebird, const std::exception& e) {
  if (firebird) {
    const auto* fb = dynamic_cast<const FbError*>(&e);
    return fb && fb->sqlstate() == "40001";
  }
  const std::string text = e.what();
  return text.find("[HYT00]") != std::string::npos || text.find("1222") != std::string::npos ||
         text.find("Lock request time out") != std::string::npos;
}

}  // namespace

std::optional<std::string> highest_fatura_no(ErpClient& client, Connection& con, std::string_view prefix) {
  const std::string gen = client.sequences().fatura.empty() ? "FATURA_GEN" : client.sequences().fatura;
  return client.highest_document_number(con, "FATURA_NO", client.table_sql("FATURA"), gen, prefix);
}

std::optional<std::string> highest_evrak_no(ErpClient& client, Connection& con, std::string_view prefix) {
  const std::string gen = client.sequences().stokhr.empty() ? "STOKHR_GEN" : client.sequences().stokhr;
  try {
    return client.highest_document_number(con, "EVRAK_NO", client.table_sql("STOKHR"), gen, prefix);
  } catch (const std::exception&) {
    return std::nullopt;  // stock-move numbers only add certainty; the invoice numbers suffice
  }
}

std::string number_lock_target(const ErpClient& client, const std::optional<std::string>& highest,
                               const std::string& next) {
  return client.is_firebird() ? util::trim(highest.value_or("")) : util::trim(next);
}

NumberLock lock_document_number(ErpClient& client, Connection& con, const std::string& target) {
  try {
    if (!client.is_firebird()) {
      // The statement's range lock waits at most this long, then fails alone.
      con.execute("SET LOCK_TIMEOUT 5000");
      // UPDLOCK: two writers of one number queue instead of both reading and
      // then deadlocking on their inserts; HOLDLOCK keeps the empty range.
      const ResultSet rs = con.execute(
          "SELECT BLKODU FROM " + client.table_sql("FATURA") + " WITH (UPDLOCK, HOLDLOCK) WHERE FATURA_NO = ?", {target});
      return rs.rows.empty() ? NumberLock::held : NumberLock::stale;
    }
    if (!target.empty()) {
      const ResultSet rs = con.execute("SELECT BLKODU FROM FATURA WHERE FATURA_NO = ? WITH LOCK", {target});
      return rs.rows.empty() ? NumberLock::stale : NumberLock::held;
    }
    const ResultSet gate = con.execute("SELECT FIRST 1 BLKODU FROM CARI ORDER BY BLKODU");
    // No customer card: nothing to gate, and the invoice fails on its customer.
    if (gate.rows.empty()) return NumberLock::held;
    const ResultSet rs = con.execute("SELECT BLKODU FROM CARI WHERE BLKODU = ? WITH LOCK", {gate.rows[0].at(0)});
    return rs.rows.empty() ? NumberLock::stale : NumberLock::held;
  } catch (const std::exception& e) {
    if (lock_conflict(client.is_firebird(), e)) return NumberLock::busy;
    throw;
  }
}

std::vector<int64_t> invoices_numbered(ErpClient& client, Connection& con, std::string_view number) {
  std::vector<int64_t> keys;
  // Sorted here: asked of Firebird, the order walks the whole primary key.
  for (const Row& row :
       con.execute("SELECT BLKODU FROM " + client.table_sql("FATURA") + " WHERE FATURA_NO = ?", {util::trim(number)}).rows)
    keys.push_back(row.at(0).as_int());
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace qorvel::db

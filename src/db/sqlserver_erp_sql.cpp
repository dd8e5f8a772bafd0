/*
 * Builds the SQL Server texts and bound values for taking one invoice out of the ERP database,
 * plus a sequence read and a table probe. Nothing is executed here: the caller runs what it gets
 * back. Order matters to that caller: the number from invoice_number must be read before
 * delete_fatura removes its row, because two of the deletes match on it, and faturahr_keys must
 * run before delete_faturahr for the same reason.
 */
#include "db/sqlserver_erp_sql.h"

#include <algorithm>

#include "db/odbc_sql.h"
#include "util/text.h"

namespace qorvel::db::mssql {

namespace {
Value key(int64_t k) { return Value(static_cast<long long>(k)); }
}  // namespace

// The table name goes in unquoted, so pass a fixed name and not a setting. The empty part between
// the dots leaves the schema to the login's default in that database.
std::string erp_table(const std::string& db, const std::string& table) { return bracket(db) + ".." + table; }

std::string next_sequence(const std::string& db, const std::string& sequence) {
  return "SELECT NEXT VALUE FOR " + bracket(db) + ".dbo." + bracket(sequence);
}

SqlStatement table_exists(const std::string& db, const std::string& table) {
  return {"SELECT 1 FROM " + bracket(db) + ".INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ?", {Value(table)}};
}

// 450 keys give three statements with 200, 200 and 50 marks. The parameters hold the keys alone,
// so `head` must not contain a placeholder of its own.
std::vector<SqlStatement> in_chunks(const std::string& head, const std::vector<int64_t>& keys) {
  std::vector<SqlStatement> out;
  for (size_t start = 0; start < keys.size(); start += kKeysPerStatement) {
    size_t end = std::min(keys.size(), start + kKeysPerStatement);
    SqlStatement st;
    std::vector<std::string> marks(end - start, "?");
    for (size_t i = start; i < end; ++i) st.params.push_back(key(keys[i]));
    st.sql = head + " IN (" + util::join(marks, ", ") + ")";
    out.push_back(std::move(st));
  }
  return out;
}

SqlStatement invoice_number(const std::string& db, int64_t blftkodu) {
  return {"SELECT FATURA_NO FROM " + erp_table(db, "FATURA") + " WHERE BLKODU = ?", {key(blftkodu)}};
}

SqlStatement delete_kasahr_by_number(const std::string& db, const std::string& fatura_no) {
  return {"DELETE FROM " + erp_table(db, "KASAHR") + " WHERE EVRAK_NO = ?", {Value(fatura_no)}};
}

// Key 123 looks for "FTO_123" and "FTK_123" as whole values, so the underscore needs no escaping
// here.
SqlStatement delete_carihr_by_integration(const std::string& db, int64_t blftkodu) {
  std::string k = std::to_string(blftkodu);
  return {"DELETE FROM " + erp_table(db, "CARIHR") + " WHERE ENTEGRASYON IN (?, ?)",
          {Value("FTO_" + k), Value("FTK_" + k)}};
}

SqlStatement delete_carihr_by_number(const std::string& db, const std::string& fatura_no, int64_t blftkodu) {
  // "[_]" is a literal underscore: a bare "_" would also match the markers of
  // other invoices whose key ends in this one's ("FTO_1123" for key 123).
  return {"DELETE FROM " + erp_table(db, "CARIHR") + " WHERE EVRAK_NO = ? AND ENTEGRASYON LIKE ?",
          {Value(fatura_no), Value("FT%[_]" + std::to_string(blftkodu))}};
}

SqlStatement faturahr_keys(const std::string& db, int64_t blftkodu) {
  return {"SELECT BLKODU FROM " + erp_table(db, "FATURAHR") + " WHERE BLFTKODU = ?", {key(blftkodu)}};
}

SqlStatement delete_faturahr(const std::string& db, int64_t blftkodu) {
  return {"DELETE FROM " + erp_table(db, "FATURAHR") + " WHERE BLFTKODU = ?", {key(blftkodu)}};
}

SqlStatement delete_fatura(const std::string& db, int64_t blftkodu) {
  return {"DELETE FROM " + erp_table(db, "FATURA") + " WHERE BLKODU = ?", {key(blftkodu)}};
}

}  // namespace qorvel::db::mssql

/*
 * Reads and writes invoice, customer, cash-box and warehouse rows with SQL text assembled for
 * whichever backend is_firebird() reports. The spelling helpers return fragments, the queries join
 * them with table_sql() names, and looked-up values are bound as parameters. A method given a
 * connection works inside the caller's transaction; without one, reads go through with_connection,
 * which rolls back at the end, while the whole deletion commits its own transaction. Result rows
 * are copied into plain strings, integers and records, so what is returned does not depend on the
 * connection staying open.
 */
#include "db/erp_client.h"

#include <algorithm>
#include <cctype>

#include "util/errors.h"
#include "util/text.h"

namespace qorvel::db {

namespace {

// The size check comes first so that b[i] stays in range. The casts matter because toupper is
// undefined for negative char values, which bytes of UTF-8 text can be.
bool iequal_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Returns a reference to one of its arguments. A default given as a literal is a temporary that
// dies with the full expression, so use the result within the same call, as the key methods below
// do.
const std::string& or_default(const std::string& name, const std::string& def) {
  return name.empty() ? def : name;
}

}  // namespace

std::vector<std::string> trimmed_first_column(const ResultSet& rs) {
  std::vector<std::string> out;
  for (const Row& row : rs.rows) {
    if (row.empty()) continue;
    std::string name = util::trim(row[0].as_text());
    if (!name.empty()) out.push_back(std::move(name));
  }
  return out;
}

// The pointer leads into the record itself and is valid only while that record lives unchanged.
// With duplicate column names the first one wins.
const Value* find_field(const ErpRecord& record, std::string_view name) {
  for (const auto& [column, value] : record)
    if (iequal_ascii(column, name)) return &value;
  return nullptr;
}

// ---- dialect ------------------------------------------------------------------

std::string ErpClient::sql_first(int n) const {
  return (is_firebird() ? "FIRST " : "TOP ") + std::to_string(n);
}

std::string ErpClient::sql_trim(std::string_view expr) const {
  std::string e(expr);
  return is_firebird() ? "TRIM(" + e + ")" : "LTRIM(RTRIM(" + e + "))";
}

// Both arguments are pasted as SQL text, so a text default must bring its own quotes.
std::string ErpClient::sql_null_or(std::string_view expr, std::string_view def) const {
  return (is_firebird() ? "COALESCE(" : "ISNULL(") + std::string(expr) + ", " + std::string(def) + ")";
}

std::string ErpClient::sql_now() const { return is_firebird() ? "CURRENT_TIMESTAMP" : "GETDATE()"; }

// LEN already leaves out trailing blanks, while CHAR_LENGTH counts the padding of a fixed-width
// column, hence the TRIM on Firebird.
std::string ErpClient::sql_length(std::string_view expr) const {
  std::string e(expr);
  return is_firebird() ? "CHAR_LENGTH(TRIM(" + e + "))" : "LEN(" + e + ")";
}

LikePrefix ErpClient::like_prefix(std::string_view prefix) const {
  constexpr char kEscape = '!';
  LikePrefix out;
  for (char c : prefix) {
    // The escape character must be escaped too, or a "!" in the prefix would swallow the character
    // after it. "A_1!" becomes "A!_1!!%". "[" opens a character set only in SQL Server's LIKE.
    if (c == kEscape || c == '%' || c == '_' || (c == '[' && !is_firebird())) out.pattern += kEscape;
    out.pattern += c;
  }
  out.pattern += '%';
  out.clause = " ESCAPE '!'";
  return out;
}

// The parameter goes to the end of params, so the returned fragment must stand in the statement
// where its "?" comes after those already bound.
std::string ErpClient::sql_starts_with(const std::string& column, std::string_view prefix, Params& params) const {
  if (is_firebird()) {
    params.emplace_back(std::string(prefix));
    return column + " STARTING WITH ?";
  }
  LikePrefix like = like_prefix(prefix);
  params.emplace_back(like.pattern);
  return column + " LIKE ?" + like.clause;
}

// ---- keys ---------------------------------------------------------------------

int64_t ErpClient::next_fatura_blkodu(Connection& con) {
  return next_sequence(con, or_default(sequences().fatura, "FATURA_GEN"));
}
int64_t ErpClient::next_faturahr_blkodu(Connection& con) {
  return next_sequence(con, or_default(sequences().faturahr, "FATURAHR_GEN"));
}
int64_t ErpClient::next_stokhr_blkodu(Connection& con) {
  return next_sequence(con, or_default(sequences().stokhr, "STOKHR_GEN"));
}
int64_t ErpClient::next_carihr_blkodu(Connection& con) {
  return next_sequence(con, or_default(sequences().carihr, "CARIHR_GEN"));
}
int64_t ErpClient::next_kasahr_blkodu(Connection& con) {
  return next_sequence(con, or_default(sequences().kasahr, "KASAHR_GEN"));
}

// ---- lookups ------------------------------------------------------------------

int64_t ErpClient::max_sira_no(Connection& con, int64_t blftkodu) {
  // MAX over no rows still returns one row, holding null; the null default turns it into 0.
  ResultSet rs = con.execute("SELECT " + sql_null_or("MAX(SIRA_NO)", "0") + " FROM " + table_sql("FATURAHR") +
                                 " WHERE BLFTKODU = ?",
                             {blftkodu});
  return rs.rows.empty() || rs.rows[0].empty() ? 0 : rs.rows[0][0].as_int();
}

// A null AKTIF counts as active.
std::vector<std::string> ErpClient::list_kasa_adlari(Connection* con) {
  return with_connection(con, [&](Connection& c) {
    return trimmed_first_column(c.execute("SELECT KASA_ADI FROM " + table_sql("KASA") + " WHERE " +
                                   sql_null_or("AKTIF", "1") + " = 1 ORDER BY KASA_ADI"));
  });
}

std::vector<std::string> ErpClient::list_depo_adlari(Connection* con) {
  return with_connection(con, [&](Connection& c) {
    std::vector<std::string> names;
    try {
      names = trimmed_first_column(c.execute("SELECT DEPO_ADI FROM " + table_sql("DEPO") + " WHERE " +
                                      sql_null_or("AKTIF", "1") + " = 1 AND DEPO_ADI IS NOT NULL AND " +
                                      sql_trim("DEPO_ADI") + " <> '' ORDER BY DEPO_ADI"));
    } catch (const std::exception&) {
      // No DEPO table (or no AKTIF column): the names used in stock moves serve.
    }
    // Reached with an empty list both after a failed read and when DEPO has no active, named
    // warehouse. An error in the second query is not caught and goes to the caller.
    if (!names.empty()) return names;
    // Blank-padded variants of one name group apart in SQL; show each name once.
    names = trimmed_first_column(c.execute("SELECT DEPO_ADI FROM " + table_sql("STOKHR", wolvox_db()) +
                                   " WHERE DEPO_ADI IS NOT NULL AND " + sql_trim("DEPO_ADI") +
                                   " <> '' GROUP BY DEPO_ADI ORDER BY DEPO_ADI"));
    std::vector<std::string> distinct;
    // The linear search keeps the order of the query's ORDER BY.
    for (std::string& n : names)
      if (std::find(distinct.begin(), distinct.end(), n) == distinct.end()) distinct.push_back(std::move(n));
    return distinct;
  });
}

std::string ErpClient::resolve_kasa_adi(Connection& con, std::string_view preferred) {
  std::string wanted = util::trim(preferred);
  // An empty name must stop here: it is contained in every text and would pick the first box.
  if (wanted.empty()) return {};
  std::vector<std::string> boxes = list_kasa_adlari(&con);
  std::string folded = util::casefold(wanted);
  for (const std::string& box : boxes)
    if (util::casefold(box) == folded) return box;
  // Runs only after no box was equal, so "KASA 1" is not taken for "KASA 10" while both exist.
  // With only "KASA 10" and "KASA 11" active, the first in list order is returned.
  for (const std::string& box : boxes) {
    std::string b = util::casefold(box);
    if (b.find(folded) != std::string::npos || folded.find(b) != std::string::npos) return box;
  }
  return wanted;
}

std::optional<int64_t> ErpClient::resolve_blcrkodu(Connection& con, std::string_view carikodu) {
  ResultSet rs = con.execute("SELECT " + sql_first(1) + " BLKODU FROM " + table_sql("CARI") + " WHERE CARIKODU = ?",
                             {util::trim(carikodu)});
  if (rs.rows.empty() || rs.rows[0].empty()) return std::nullopt;
  return rs.rows[0][0].as_int();
}

std::optional<ErpRecord> ErpClient::get_cari_full(Connection& con, std::string_view carikodu) {
  ResultSet rs = con.execute("SELECT " + sql_first(1) + " * FROM " + table_sql("CARI") + " WHERE CARIKODU = ?",
                             {util::trim(carikodu)});
  if (rs.rows.empty()) return std::nullopt;
  ErpRecord record;
  // Stops at the shorter of the two lists, so a row with fewer values than columns is not read
  // past its end.
  for (size_t i = 0; i < rs.columns.size() && i < rs.rows[0].size(); ++i)
    record.emplace_back(rs.columns[i], rs.rows[0][i]);
  return record;
}

// ---- inserts ------------------------------------------------------------------

int64_t ErpClient::insert_row(Connection& con, const ErpRow& row) {
  if (row.columns.size() != row.values.size())
    throw ValueError(row.table + ": sütun ve değer sayısı uyuşmuyor.");
  std::string columns, marks;
  for (const std::string& c : row.columns) {
    columns += (columns.empty() ? "" : ", ") + c;
    marks += marks.empty() ? "?" : ", ?";
  }
  // Clock columns follow the bound ones and take no "?", so the marks still line up with
  // row.values: columns A, B and clock column C give "(A, B, C) VALUES (?, ?, GETDATE())".
  for (const std::string& c : row.server_now_columns) {
    columns += (columns.empty() ? "" : ", ") + c;
    marks += (marks.empty() ? "" : ", ") + sql_now();
  }
  ResultSet rs = con.execute("INSERT INTO " + table_sql(row.table) + " (" + columns + ") VALUES (" + marks + ")",
                             row.values);
  // An unreported count of -1 raises the error as well. The row is already sent by then; undoing
  // it is up to the caller's rollback.
  if (!row.count_error.empty() && !is_firebird() && rs.affected != 1) throw RuntimeError(row.count_error);
  return rs.affected;
}

// ---- deletion and prefix search ------------------------------------------------

DeleteCounts ErpClient::delete_invoice(int64_t blftkodu, const InvoiceKeys& keys, const std::string& fatura_no) {
  std::unique_ptr<Connection> con = connect();
  // Declared after the connection and therefore destroyed before it, so the rollback on an
  // exception still has an open connection to run on.
  TransactionGuard guard(*con);
  DeleteCounts counts = delete_invoice_rows(*con, blftkodu, keys, fatura_no);
  guard.commit();
  return counts;
}

// An empty prefix matches every invoice whose number is not null, so callers that act on the
// result should rule it out first.
std::vector<InvoiceRef> ErpClient::find_invoices_with_prefix(Connection& con, std::string_view prefix) {
  Params params;
  const std::string where = sql_starts_with("FATURA_NO", prefix, params);
  ResultSet rs = con.execute("SELECT BLKODU, FATURA_NO FROM " + table_sql("FATURA") + " WHERE " + where, params);
  std::vector<InvoiceRef> out;
  for (const Row& row : rs.rows) out.push_back({row.at(0).as_int(), util::trim(row.at(1).as_text())});
  return out;
}

std::vector<InvoiceRef> ErpClient::find_invoices_with_prefix(std::string_view prefix) {
  return with_connection(nullptr, [&](Connection& c) { return find_invoices_with_prefix(c, prefix); });
}

}  // namespace qorvel::db

// The ERP side of SqlServerClient: naming, sequences, table existence and the
// deletion of an invoice. Everything else of the ERP method set is shared
// with Firebird in ErpClient.
#include <algorithm>

#include "db/sqlserver.h"
#include "db/sqlserver_erp_sql.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::db {

namespace {
// A negative count means the number is unknown; taking it as 0 keeps it from lowering the sums in
// run_all.
int64_t count_of(const ResultSet& rs) { return rs.affected < 0 ? 0 : rs.affected; }

int64_t run_all(Connection& con, const std::vector<SqlStatement>& statements) {
  int64_t n = 0;
  for (const SqlStatement& st : statements) n += count_of(con.execute(st.sql, st.params));
  return n;
}

int64_t run_one(Connection& con, const SqlStatement& st) { return count_of(con.execute(st.sql, st.params)); }
}  // namespace

// An explicit name wins. Otherwise STOKHR, in any letter case, goes to its own database and other
// tables to the invoice database. The blank check uses a trimmed copy, but the name is returned as
// configured.
std::string SqlServerClient::erp_database(std::string_view database, std::string_view table) const {
  std::string db(database);
  if (db.empty()) db = util::to_upper(table) == "STOKHR" ? wolvox_db_stokhr() : wolvox_db();
  if (util::trim(db).empty())
    throw RuntimeError(
        "SQL Server ERP veritabanı adı boş: Ayarlar'da \"Veritabanı\" veya \"Wolvox DB (fatura)\" alanını "
        "doldurun.");
  return db;
}

std::string SqlServerClient::table_sql(std::string_view table, std::string_view database) const {
  return mssql::erp_table(erp_database(database, table), std::string(table));
}

// The first entry is the one to prefer. With main "A" and 2021 database "B", faturahr gives B, A
// and otherwise A, B. With no 2021 database both are "A" and the list has one entry.
std::vector<std::string> SqlServerClient::stok_databases(bool faturahr) const {
  std::string main = wolvox_db();
  std::string db21 = settings_.wolvox_db_2021.empty() ? main : settings_.wolvox_db_2021;
  std::vector<std::string> order = faturahr ? std::vector<std::string>{db21, main} : std::vector<std::string>{main, db21};
  std::vector<std::string> out;
  for (const std::string& db : order)
    if (!db.empty() && std::find(out.begin(), out.end(), db) == out.end()) out.push_back(db);
  return out;
}

int64_t SqlServerClient::next_sequence(Connection& con, const std::string& name, const std::string& database) {
  ResultSet rs = con.execute(mssql::next_sequence(erp_database(database), name));
  // Throws instead of returning a default, because a made-up number could be taken for a real key.
  if (rs.rows.empty() || rs.rows[0].empty() || rs.rows[0][0].is_null())
    throw RuntimeError("SQL sequence değer vermedi: " + name);
  return rs.rows[0][0].as_int();
}

bool SqlServerClient::table_exists(Connection& con, std::string_view table, std::string_view database) {
  std::string name = util::to_upper(util::trim(table));
  // Kept in a named variable because the string_view on the next line points into it.
  std::string home = name == "STOKHR" ? wolvox_db_stokhr() : wolvox_db();
  std::string db = util::to_upper(util::trim(database.empty() ? std::string_view(home) : database));
  // A blank name means "not there" and sends no query, unlike erp_database, which throws.
  if (name.empty() || db.empty()) return false;
  // The line break separates the parts, so "AB" with "C" and "A" with "BC" get different keys.
  std::string cache_key = db + "\n" + name;
  if (auto it = table_cache_.find(cache_key); it != table_cache_.end()) return it->second;
  SqlStatement st = mssql::table_exists(db, name);
  bool found = !con.execute(st.sql, st.params).rows.empty();
  // Both answers are remembered, so each table is asked for once per client. A query that throws
  // stores nothing.
  table_cache_[cache_key] = found;
  return found;
}

// Runs in the caller's transaction and does not commit, so the caller decides whether all the
// deletes hold. For each kind of row, known keys are used alone, and the searches by number or
// invoice key serve only when there are none. Cash and account rows are deleted but not counted in
// the result.
DeleteCounts SqlServerClient::delete_invoice_rows(Connection& con, int64_t blftkodu, const InvoiceKeys& keys,
                                                  const std::string& fatura_no) {
  // Both names are resolved before the first delete, so a blank setting throws while nothing has
  // changed yet.
  const std::string db = erp_database({});
  const std::string db21 = erp_database({}, "STOKHR");
  std::string number = fatura_no;
  // Looked up before any delete, while the invoice can still be asked for its number.
  if (number.empty()) {
    SqlStatement st = mssql::invoice_number(db, blftkodu);
    ResultSet rs = con.execute(st.sql, st.params);
    if (!rs.rows.empty() && !rs.rows[0].empty()) number = rs.rows[0][0].as_text();
  }

  if (!keys.kasahr.empty())
    run_all(con, mssql::in_chunks("DELETE FROM " + mssql::erp_table(db, "KASAHR") + " WHERE BLKODU", keys.kasahr));
  else if (!number.empty())
    run_one(con, mssql::delete_kasahr_by_number(db, number));

  if (!keys.carihr.empty()) {
    run_all(con, mssql::in_chunks("DELETE FROM " + mssql::erp_table(db, "CARIHR") + " WHERE BLKODU", keys.carihr));
  } else {
    // Without keys, account rows are sought in two ways: by their link to the invoice and, if a
    // number is known, by that number too.
    run_one(con, mssql::delete_carihr_by_integration(db, blftkodu));
    if (!number.empty()) run_one(con, mssql::delete_carihr_by_number(db, number, blftkodu));
  }

  std::vector<int64_t> line_keys = keys.faturahr;
  // STOKHR rows point to invoice lines through BLFHKODU, so the line keys must be read before the
  // FATURAHR rows are deleted.
  if (line_keys.empty()) {
    SqlStatement st = mssql::faturahr_keys(db, blftkodu);
    for (const Row& r : con.execute(st.sql, st.params).rows)
      if (!r.empty() && !r[0].is_null()) line_keys.push_back(r[0].as_int());
  }

  DeleteCounts counts;
  const std::string stokhr = "DELETE FROM " + mssql::erp_table(db21, "STOKHR");
  if (!keys.stokhr.empty())
    counts.stokhr = run_all(con, mssql::in_chunks(stokhr + " WHERE BLKODU", keys.stokhr));
  else
    counts.stokhr = run_all(con, mssql::in_chunks(stokhr + " WHERE BLFHKODU", line_keys));
  // The order runs from dependent rows to the invoice itself: stock movements, then lines, then
  // the header.
  counts.faturahr = run_one(con, mssql::delete_faturahr(db, blftkodu));
  counts.fatura = run_one(con, mssql::delete_fatura(db, blftkodu));
  return counts;
}

}  // namespace qorvel::db

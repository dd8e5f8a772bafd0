/*
 * Composes the statements that list, read, update, claim, delete and reinsert rows of a pending
 * table whose name the caller passes in, and the lists of branch codes and recorder names to
 * filter by. Text and parameters grow side by side, and since placeholders are positional, values
 * must be pushed in the order their marks appear in the text. The single-row reads and the delete
 * share one shape through by_key. The functions keep no state and run nothing.
 */
#include "db/sqlserver_sql.h"

#include <algorithm>

#include "db/odbc_sql.h"
#include "util/text.h"

namespace qorvel::db::mssql {

namespace {
std::string from(const std::string& table) { return " FROM dbo." + bracket(table); }

// The head stands before FROM, so "DELETE" becomes "DELETE FROM dbo.[T] WHERE BLKODU = ?". It must
// not bring placeholders, because the key is the sole parameter.
SqlStatement by_key(std::string head, const std::string& table, int64_t blkodu) {
  return {std::move(head) + from(table) + " WHERE BLKODU = ?", {Value(static_cast<long long>(blkodu))}};
}
}  // namespace

std::string bekleme_columns() {
  return "BLKODU, BEKLEME_ADI, CARIKODU, FATURA_NO, UNVANI, TOPLAM, DATASET, SUBE_KODU, KDV_DURUMU, FIS_NOTU, "
         "FAT_TARIHI, GENEL_BLOB";
}

// Any mode other than "kaydeden" filters by branch. Column and parameter are both trimmed and
// upper-cased, so " ali" finds "ALI ".
std::string bekleme_where(const BeklemeFilter& filter, Params& params) {
  if (filter.mode == "kaydeden") {
    // SQL has no empty IN list. No names chosen means no rows, unlike a blank branch below, which
    // lifts the filter and lists everything.
    if (filter.kaydeden.empty()) return " WHERE 1=0";
    std::vector<std::string> marks(filter.kaydeden.size(), "UPPER(LTRIM(RTRIM(?)))");
    for (const std::string& name : filter.kaydeden) params.emplace_back(name);
    return " WHERE UPPER(LTRIM(RTRIM(ISNULL(KAYDEDEN, '')))) IN (" + util::join(marks, ", ") + ")";
  }
  std::string code = util::trim(filter.sube_kodu);
  if (code.empty()) return "";
  params.emplace_back(code);
  return " WHERE UPPER(LTRIM(RTRIM(ISNULL(SUBE_KODU, '')))) = UPPER(LTRIM(RTRIM(?)))";
}

SqlStatement list_bekleme(const std::string& table, int limit, const BeklemeFilter& filter) {
  SqlStatement st;
  std::string where = bekleme_where(filter, st.params);
  // TOP refuses a negative count, so a limit of -5 becomes TOP 0 and yields an empty list. The
  // highest keys come first, so the limit cuts off the lowest ones.
  st.sql = "SELECT TOP " + std::to_string(std::max(limit, 0)) + " " + bekleme_columns() + from(table) + where +
           " ORDER BY BLKODU DESC";
  return st;
}

SqlStatement get_bekleme(const std::string& table, int64_t blkodu) {
  return by_key("SELECT " + bekleme_columns(), table, blkodu);
}

SqlStatement exists_bekleme(const std::string& table, int64_t blkodu) { return by_key("SELECT 1", table, blkodu); }

SqlStatement update_fis_notu(const std::string& table, int64_t blkodu, const std::string& note) {
  return {"UPDATE dbo." + bracket(table) + " SET FIS_NOTU = ? WHERE BLKODU = ?",
          {Value(note), Value(static_cast<long long>(blkodu))}};
}

SqlStatement update_fatura_no(const std::string& table, int64_t blkodu, const std::string& fatura_no) {
  return {"UPDATE dbo." + bracket(table) + " SET FATURA_NO = ? WHERE BLKODU = ?",
          {Value(fatura_no), Value(static_cast<long long>(blkodu))}};
}

// DATASET and TOPLAM are written on every call, the other three when given. With genel_blob alone
// the text is "SET DATASET = ?, TOPLAM = ?, GENEL_BLOB = ? WHERE BLKODU = ?" and four values are
// bound.
SqlStatement update_bekleme_dataset(const std::string& table, int64_t blkodu, const std::string& dataset,
                                    double toplam, const std::optional<std::string>& odeme_blob,
                                    const std::optional<std::string>& genel_blob,
                                    const std::optional<std::string>& fis_notu) {
  SqlStatement st;
  std::vector<std::string> sets = {"DATASET = ?", "TOPLAM = ?"};
  st.params = {Value(dataset), Value(toplam)};
  const std::pair<const char*, const std::optional<std::string>*> optional_columns[] = {
      {"ODEME_BLOB = ?", &odeme_blob}, {"GENEL_BLOB = ?", &genel_blob}, {"FIS_NOTU = ?", &fis_notu}};
  for (const auto& [assignment, value] : optional_columns) {
    // An absent optional leaves the column as it is; a present but empty string overwrites it.
    if (!value->has_value()) continue;
    sets.emplace_back(assignment);
    st.params.emplace_back(**value);
  }
  // The key is pushed last because its mark follows the whole SET list.
  st.params.emplace_back(static_cast<long long>(blkodu));
  st.sql = "UPDATE dbo." + bracket(table) + " SET " + util::join(sets, ", ") + " WHERE BLKODU = ?";
  return st;
}

SqlStatement find_bekleme_key(const std::string& table, int64_t blkodu) {
  return by_key("SELECT TOP 1 BLKODU", table, blkodu);
}

SqlStatement get_bekleme_full(const std::string& table, int64_t blkodu) { return by_key("SELECT *", table, blkodu); }

SqlStatement delete_bekleme(const std::string& table, int64_t blkodu) { return by_key("DELETE", table, blkodu); }

// UPDLOCK keeps the row locked until the transaction ends, so a second claimer waits at its SELECT
// instead of reading a row that is about to go. This holds when the SELECT and the DELETE run in
// one transaction. After 5000 ms of waiting SQL Server raises an error.
ClaimStatements claim_bekleme(const std::string& table) {
  return {"SET LOCK_TIMEOUT 5000", "SELECT BLKODU" + from(table) + " WITH (UPDLOCK, ROWLOCK) WHERE BLKODU = ?",
          "DELETE" + from(table) + " WHERE BLKODU = ?"};
}

SqlStatement insert_bekleme_full(const std::string& table,
                                 const std::vector<std::pair<std::string, Value>>& record) {
  SqlStatement st;
  std::vector<std::string> columns;
  bool has_key = false;
  const Value* key = nullptr;
  for (const auto& [name, value] : record) {
    bool is_key = util::to_upper(name) == "BLKODU";
    if (is_key && !key) key = &value;
    // A column left out of the INSERT gets the table's default, where an explicit null would
    // override it.
    if (value.is_null()) continue;
    has_key = has_key || is_key;
    columns.push_back(bracket(name));
    st.params.push_back(value);
  }
  // The key column is named even without a value: a null BLKODU with FATURA_NO "A1" gives
  // ([FATURA_NO], [BLKODU]) and the values "A1", null. An empty record thus still has a column
  // list.
  if (!has_key) {
    columns.push_back("[BLKODU]");
    st.params.push_back(key ? *key : Value());
  }
  std::vector<std::string> marks(columns.size(), "?");
  st.sql = "INSERT INTO dbo." + bracket(table) + " (" + util::join(columns, ", ") + ") VALUES (" +
           util::join(marks, ", ") + ")";
  return st;
}

// SQL Server allows this setting for one table per session at a time, so ON must be followed by
// OFF on the same connection before another table can use it.
std::string identity_insert(const std::string& table, bool on) {
  return "SET IDENTITY_INSERT dbo." + bracket(table) + (on ? " ON" : " OFF");
}

SqlStatement list_sube_kodlari(const std::string& table) {
  return {"SELECT DISTINCT LTRIM(RTRIM(SUBE_KODU)) AS S" + from(table) +
              " WHERE SUBE_KODU IS NOT NULL AND LTRIM(RTRIM(SUBE_KODU)) <> '' ORDER BY S",
          {}};
}

// TOP applies after DISTINCT and the ordering, so these are the first 50 codes in sort order.
SqlStatement list_sube_kodlari_cari(const std::string& db) {
  return {"SELECT DISTINCT TOP 50 LTRIM(RTRIM(SUBE_KODU)) AS S FROM " + bracket(db) +
              "..CARI WHERE SUBE_KODU IS NOT NULL AND LTRIM(RTRIM(SUBE_KODU)) <> '' ORDER BY S",
          {}};
}

// Grouping by the trimmed name counts "ALI" and "ALI " as one recorder. The names with the most
// invoices come first, and equal counts fall back to the name.
SqlStatement list_kaydeden_fatura(const std::string& erp_db, const std::string& source_app) {
  return {"SELECT LTRIM(RTRIM(KAYDEDEN)) AS K FROM " + bracket(erp_db) +
              "..FATURA WHERE KAYDEDEN IS NOT NULL AND LTRIM(RTRIM(KAYDEDEN)) <> '' AND "
              "UPPER(LTRIM(RTRIM(ISNULL(SOURCE_APP, '')))) = UPPER(LTRIM(RTRIM(?))) GROUP BY LTRIM(RTRIM(KAYDEDEN)) "
              "ORDER BY COUNT(*) DESC, K",
          {Value(source_app)}};
}

SqlStatement list_kaydeden_bekleme(const std::string& table) {
  return {"SELECT DISTINCT LTRIM(RTRIM(KAYDEDEN)) AS K" + from(table) +
              " WHERE KAYDEDEN IS NOT NULL AND LTRIM(RTRIM(KAYDEDEN)) <> '' ORDER BY K",
          {}};
}

}  // namespace qorvel::db::mssql

/*
 * Lists, reads, updates, deletes and restores the rows of one Firebird table, which are addressed
 * by BLKODU. Each operation takes a connection from keeper_, whose opener is fixed at
 * construction, and the writes commit before they return. Values travel as parameters, with texts
 * first encoded for the configured character set, while table and column names become part of the
 * SQL text. Listing works in two reads, first the keys and then the rows, and get_bekleme_full
 * yields the kind of record that insert_bekleme_full puts back.
 */
#include "db/firebird.h"

#include <algorithm>
#include <map>
#include <set>

#include "db/bekleme_filter.h"
#include "db/fb_loader.h"
#include "db/newest_keys.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::db {

namespace {

// BLKODU has to stay first: list_bekleme reads the key from column 0.
const char* const kListColumns =
    "BLKODU, BEKLEME_ADI, CARIKODU, FATURA_NO, UNVANI, TOPLAM, DATASET, SUBE_KODU, KDV_DURUMU, FIS_NOTU, "
    "FAT_TARIHI, GENEL_BLOB";

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// The large texts are moved out of the result instead of copied: they are the bulk of a row.
std::optional<std::string> take_text(ResultSet& rs, size_t i, const char* column) {
  int index = rs.column_index(column);
  if (index < 0) return std::nullopt;
  Value& v = rs.rows[i][static_cast<size_t>(index)];
  std::optional<std::string> text =
      v.is_text() ? std::optional<std::string>(std::move(std::get<std::string>(v.variant()))) : decode_bekleme_text(v);
  // Leaves a null in the row, so that later readers of the same result do not handle the large
  // text again.
  v = Value();
  return text;
}

BeklemeRow listed_row(ResultSet& rs, size_t i) {
  // Both texts are taken out before bekleme_row_from sees the row, then moved into the finished
  // record.
  std::optional<std::string> dataset = take_text(rs, i, "DATASET");
  std::optional<std::string> genel_blob = take_text(rs, i, "GENEL_BLOB");
  BeklemeRow row = bekleme_row_from(rs, i);
  row.dataset = std::move(dataset);
  row.genel_blob = std::move(genel_blob);
  // An empty date text counts as no date.
  if (row.fat_tarihi && row.fat_tarihi->empty()) row.fat_tarihi.reset();
  return row;
}

Value text_param(const std::optional<std::string>& text, const std::string& charset) {
  return Value(encode_text_for_fb(text, charset));
}

}  // namespace

std::string firebird_connection_string(const config::FirebirdSettings& s) {
  std::string host = util::trim(s.host);
  // A database text that already contains the host is used as it stands. Otherwise host "srv",
  // port 3050 and "/data/a.fdb" give "srv/3050:/data/a.fdb".
  if (host.empty() || s.database.find(host) != std::string::npos) return s.database;
  return host + "/" + std::to_string(s.port) + ":" + s.database;
}

FbConnectParams firebird_connect_params(const config::FirebirdSettings& s, int connect_timeout_seconds) {
  FbConnectParams p;
  p.database = firebird_connection_string(s);
  p.user = s.user;
  p.password = s.password;
  p.charset = util::trim(s.charset).empty() ? "UTF8" : util::trim(s.charset);
  p.connect_timeout_seconds = connect_timeout_seconds;
  return p;
}

// Names cannot be bound as parameters, so one that goes into SQL text may hold only ASCII letters,
// digits, _ and $, and may not be empty. kind fills the message and also picks the exception:
// RuntimeError for "tablo", ValueError for the rest. The result is the argument itself, so it
// lives no longer than that.
const std::string& checked_fb_name(const std::string& name, const char* kind) {
  bool ok = !name.empty();
  for (char c : name) ok = ok && is_name_char(c);
  if (ok) return name;
  std::string message = std::string("Geçersiz Firebird ") + kind + " adı: " + name;
  if (std::string(kind) == "tablo") throw RuntimeError(message);
  throw ValueError(message);
}

// A filter text takes its type from the column it is compared with; one
// longer than the column would fail with a truncation error instead of
// matching nothing, so it is given room of its own.
const char* const kFilterParam = "UPPER(TRIM(CAST(? AS VARCHAR(8191))))";

// Builds the condition with its leading " WHERE", or leaves it empty for no restriction;
// list_bekleme relies on this when it appends its own. The params stand in the order of their
// question marks.
ListFilter bekleme_list_filter(const std::string& mode, const std::string& sube_kodu,
                               const std::vector<std::string>& kaydeden) {
  ListFilter f;
  if (mode == "kaydeden") {
    // No chosen names means no rows, whereas a blank sube_kodu in the other mode means all rows.
    if (kaydeden.empty()) {
      f.where = " WHERE 1=0";
      return f;
    }
    // Each name gets its own mark: two names make IN (x, x) with two params, x being the
    // kFilterParam text.
    std::vector<std::string> marks(kaydeden.size(), kFilterParam);
    f.where = " WHERE UPPER(TRIM(COALESCE(KAYDEDEN, ''))) IN (" + util::join(marks, ", ") + ")";
    for (const std::string& name : kaydeden) f.params.emplace_back(name);
  } else if (!util::trim(sube_kodu).empty()) {
    f.where = std::string(" WHERE UPPER(TRIM(COALESCE(SUBE_KODU, ''))) = ") + kFilterParam;
    f.params.emplace_back(sube_kodu);
  }
  return f;
}

// Any mode other than "kaydeden" is treated as "sube". The opener's parameters are built from
// settings_, since the settings argument has been moved from by then, and the lambda holds its own
// copy of them.
FirebirdClient::FirebirdClient(config::FirebirdSettings settings, std::string filter_mode,
                               int connect_timeout_seconds)
    : settings_(std::move(settings)),
      filter_mode_(filter_mode == "kaydeden" ? "kaydeden" : "sube"),
      connect_timeout_seconds_(connect_timeout_seconds),
      keeper_([params = firebird_connect_params(settings_, connect_timeout_seconds)] {
        // The library has to be loaded before open_firebird can call into it, so a missing client
        // shows up as an error of opening a connection.
        ensure_fb_client();
        return open_firebird(params);
      }) {}

// With an opener from outside, this constructor sets up neither the library load nor the connect
// parameters.
FirebirdClient::FirebirdClient(config::FirebirdSettings settings, std::string filter_mode,
                               ConnectionKeeper::Opener open)
    : settings_(std::move(settings)),
      filter_mode_(filter_mode == "kaydeden" ? "kaydeden" : "sube"),
      connect_timeout_seconds_(5),
      keeper_(std::move(open)) {}

std::unique_ptr<Connection> FirebirdClient::connect() const { return keeper_.connection(); }

std::unique_ptr<BeklemeClaim> FirebirdClient::claim_bekleme() {
  const std::string& t = table();
  // The claim receives the connection as well, because the row lock taken by WITH LOCK lasts only
  // as long as that connection's transaction.
  return std::make_unique<StatementClaim>(
      connect(), ClaimStatements{"", "SELECT BLKODU FROM " + t + " WHERE BLKODU = ? WITH LOCK",
                                 "DELETE FROM " + t + " WHERE BLKODU = ?"});
}

// A failure to open or close comes back as false with the error's text, so the caller needs no
// handler for it.
std::pair<bool, std::string> FirebirdClient::test_connection() {
  try {
    connect()->close();
    return {true, "Firebird bağlantısı başarılı."};
  } catch (const std::exception& e) {
    return {false, e.what()};
  }
}

std::vector<BeklemeRow> FirebirdClient::list_bekleme(int limit) {
  const std::string& t = table();
  ListFilter f = bekleme_list_filter(filter_mode_, settings_.sube_kodu, parse_kaydeden_list(settings_.kaydeden_filter));
  // No descending index serves the order: find the newest keys through the
  // key's index, then read only the rows they name.
  auto conn = connect();
  const std::vector<int64_t> keys = newest_keys(*conn, t, f.where, f.params, limit);
  // Returning here also protects the begin() and rbegin() calls below, which need at least one
  // key.
  if (keys.empty()) return {};
  // Then the rows of the keys' span that pass the same filter: one short
  // statement, each row put in its key's place rather than sorted again at
  // full width. A row written between the two reads is left for the next list.
  std::map<int64_t, size_t> place;
  // Maps each key to its position in the list. For keys 90, 87 and 80 the map is sorted by key, so
  // its ends give the span 80 to 90, while the stored positions 0, 1 and 2 keep the display order.
  for (size_t i = 0; i < keys.size(); ++i) place.emplace(keys[i], i);
  Params params = f.params;
  // The bounds go after the filter's params because their marks come last in the statement.
  params.emplace_back(place.begin()->first);
  params.emplace_back(place.rbegin()->first);
  ResultSet rs = conn->execute(std::string("SELECT ") + kListColumns + " FROM " + t +
                                   (f.where.empty() ? " WHERE" : f.where + " AND") + " BLKODU BETWEEN ? AND ?",
                               params);  // blobs arrive as text while the attachment is open
  std::vector<std::optional<BeklemeRow>> placed(keys.size());
  for (size_t i = 0; i < rs.rows.size(); ++i) {
    const auto it = place.find(rs.rows[i].at(0).as_int());
    // The span can hold rows that were not among the keys, such as 85 between 80 and 87 written
    // after the first read; they are skipped.
    if (it != place.end()) placed[it->second] = listed_row(rs, i);
  }
  std::vector<BeklemeRow> rows;
  rows.reserve(placed.size());
  for (auto& r : placed)
    if (r) rows.push_back(std::move(*r));  // a row removed between the two reads is left out too
  return rows;
}

std::optional<BeklemeRow> FirebirdClient::get_bekleme(int64_t blkodu) {
  std::string sql = std::string("SELECT ") + kListColumns + " FROM " + table() + " WHERE BLKODU = ?";
  ResultSet rs = connect()->execute(sql, {blkodu});
  if (rs.rows.empty()) return std::nullopt;
  return listed_row(rs, 0);
}

bool FirebirdClient::exists_bekleme(int64_t blkodu) {
  std::string sql = "SELECT 1 FROM " + table() + " WHERE BLKODU = ?";
  return !connect()->execute(sql, {blkodu}).rows.empty();
}

// DISTINCT can still return spellings that differ only in case. The first one in the query's order
// is kept, so "MERKEZ" followed by "Merkez" yields only "MERKEZ"; names that are blank after
// trimming are dropped.
std::vector<std::string> FirebirdClient::distinct_names(const std::string& sql) {
  ResultSet rs = connect()->execute(sql);
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const Row& row : rs.rows) {
    std::string name = util::trim(row.at(0).as_text());
    if (!name.empty() && seen.insert(util::casefold(name)).second) names.push_back(name);
  }
  return names;
}

std::vector<std::string> FirebirdClient::list_kaydeden() {
  return distinct_names("SELECT DISTINCT TRIM(KAYDEDEN) AS K FROM " + table() +
                        " WHERE KAYDEDEN IS NOT NULL AND TRIM(KAYDEDEN) <> '' ORDER BY K");
}

std::vector<std::string> FirebirdClient::list_sube_kodlari() {
  return distinct_names("SELECT DISTINCT TRIM(SUBE_KODU) AS S FROM " + table() +
                        " WHERE SUBE_KODU IS NOT NULL AND TRIM(SUBE_KODU) <> '' ORDER BY S");
}

// column goes into the SQL unchecked by this method, so callers must pass a fixed name, as the two
// below do. A BLKODU without a row changes nothing and raises no error.
void FirebirdClient::update_column(int64_t blkodu, const char* column, const std::string& value) {
  std::string sql = "UPDATE " + table() + " SET " + column + " = ? WHERE BLKODU = ?";
  auto conn = connect();
  conn->execute(sql, {text_param(value, settings_.charset), blkodu});
  conn->commit();
}

void FirebirdClient::update_fis_notu(int64_t blkodu, const std::string& note) {
  update_column(blkodu, "FIS_NOTU", note);
}

void FirebirdClient::update_fatura_no(int64_t blkodu, const std::string& fatura_no) {
  update_column(blkodu, "FATURA_NO", fatura_no);
}

// Saves the dataset and total together with whichever optional texts are given, in one statement.
// Returns at least 1 on success and throws when the row does not exist.
int64_t FirebirdClient::update_bekleme_dataset(int64_t blkodu, const std::string& dataset, double toplam,
                                               const std::optional<std::string>& odeme_blob,
                                               const std::optional<std::string>& genel_blob,
                                               const std::optional<std::string>& fis_notu) {
  const std::string& t = table();
  std::vector<std::string> sets = {"DATASET = ?", "TOPLAM = ?"};
  Params params = {text_param(dataset, settings_.charset), toplam};
  const std::pair<const char*, const std::optional<std::string>*> optional_columns[] = {
      {"ODEME_BLOB = ?", &odeme_blob}, {"GENEL_BLOB = ?", &genel_blob}, {"FIS_NOTU = ?", &fis_notu}};
  for (const auto& [assignment, value] : optional_columns) {
    // An absent text leaves its column as it is; an empty one is still written.
    if (!*value) continue;
    sets.emplace_back(assignment);
    params.push_back(text_param(*value, settings_.charset));
  }
  // The key is added last, to match the WHERE mark that follows all assignments.
  params.emplace_back(blkodu);
  auto conn = connect();
  int64_t count = -1;
  try {
    count = conn->execute("UPDATE " + t + " SET " + util::join(sets, ", ") + " WHERE BLKODU = ?", params).affected;
    conn->commit();
  } catch (...) {
    try {
      conn->rollback();
    } catch (...) {
      // The update's own error is the one worth reporting.
    }
    throw;
  }
  // Only an exact 0 needs a closer look. A negative count, like the -1 it starts with, is reported
  // as 1.
  if (count != 0) return std::max<int64_t>(count, 1);
  // Zero affected rows is an error only if the key is really absent; when the row is found, the
  // update counts as done.
  if (conn->execute("SELECT FIRST 1 BLKODU FROM " + t + " WHERE BLKODU = ?", {blkodu}).rows.empty())
    throw RuntimeError("Firebird UPDATE: BLKODU=" + std::to_string(blkodu) + " bulunamadı (UPDATE 0 satır).");
  return 1;
}

std::optional<BeklemeFullRecord> FirebirdClient::get_bekleme_full(int64_t blkodu) {
  // SELECT * takes the columns as the table has them, so the record does not depend on
  // kListColumns.
  std::string sql = "SELECT * FROM " + table() + " WHERE BLKODU = ?";
  ResultSet rs = connect()->execute(sql, {blkodu});
  if (rs.rows.empty()) return std::nullopt;
  return full_record_from(rs, 0);
}

int64_t FirebirdClient::delete_bekleme(int64_t blkodu) {
  std::string sql = "DELETE FROM " + table() + " WHERE BLKODU = ?";
  auto conn = connect();
  int64_t count = conn->execute(sql, {blkodu}).affected;
  conn->commit();
  // A negative count is reported as 0, so the caller never sees less than zero rows.
  return std::max<int64_t>(count, 0);
}

// Inserts a record with exactly the columns it names, in one committed statement. An empty record
// is refused, since it would give an INSERT without columns.
void FirebirdClient::insert_bekleme_full(const BeklemeFullRecord& data) {
  if (data.empty()) throw ValueError("Geri yüklenecek veri boş.");
  const std::string& t = table();
  std::vector<std::string> columns, marks;
  Params params;
  for (const auto& [column, value] : data) {
    // The column names come from the record and not from this code, so each is checked before it
    // enters the SQL. A bad one throws ValueError before a connection is even asked for.
    columns.push_back(checked_fb_name(column, "sütun"));
    marks.emplace_back("?");
    // Columns, marks and params grow together, so position i means the same column in all three.
    // Only texts are encoded; nulls, numbers and bytes pass as they are.
    params.push_back(value.is_text() ? text_param(value.get<std::string>(), settings_.charset) : value);
  }
  std::string sql =
      "INSERT INTO " + t + " (" + util::join(columns, ", ") + ") VALUES (" + util::join(marks, ", ") + ")";
  auto conn = connect();
  conn->execute(sql, params);
  conn->commit();
}

}  // namespace qorvel::db

/*
 * Carries out the pending-list operations on SQL Server. Each one takes a connection from
 * connect(), runs a statement built in the mssql namespace, closes the connection and converts the
 * rows it got. Connections come from keeper_, which calls open_connection and through it
 * connector_, and that step also records the driver in use. Automatic commit is off, so each write
 * has to commit before it closes. Reads that find nothing return an absent or empty result, while
 * database errors pass to the caller except where a step is optional.
 */
#include "db/sqlserver.h"

#include "db/bekleme_filter.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::db {

namespace {
// Trimmed, non-empty, first of each case-folded form.
std::vector<std::string> distinct_names(const ResultSet& rs) {
  // Reads only the first column and keeps the query's order, so a list sorted by the server stays
  // sorted. "Merkez" followed by " MERKEZ " gives just "Merkez".
  std::vector<std::string> out;
  for (const Row& r : rs.rows) {
    if (r.empty()) continue;
    std::string name = util::trim(r[0].as_text());
    if (name.empty()) continue;
    bool seen = false;
    for (const std::string& o : out) seen = seen || util::casefold_equal(o, name);
    if (!seen) out.push_back(name);
  }
  return out;
}

void close_quietly(Connection& con) {
  try {
    con.close();
  } catch (const std::exception&) {
    // Closing a broken line changes nothing for the caller.
  }
}
}  // namespace

// Any mode other than "kaydeden" becomes "sube", so filter_mode_ holds one of two values. The
// sequence names are read from settings_, not from the moved-from parameter; this relies on
// settings_ being declared before sequences_.
SqlServerClient::SqlServerClient(config::SqlSettings settings, config::InvoiceDefaults invoice,
                                 const std::string& filter_mode, Connector connector)
    : settings_(std::move(settings)),
      invoice_(std::move(invoice)),
      filter_mode_(filter_mode == "kaydeden" ? "kaydeden" : "sube"),
      connector_(std::move(connector)),
      sequences_{settings_.sequence_fatura, settings_.sequence_faturahr, settings_.sequence_stokhr,
                 settings_.sequence_carihr, settings_.sequence_kasahr} {
  // Also reached from the AppConfig constructor, which passes no connector.
  if (!connector_)
    connector_ = [](const SqlLogin& l) { return connect_sql_server(l, list_odbc_drivers()); };
}

SqlServerClient::SqlServerClient(const config::AppConfig& config, const std::string& filter_mode)
    : SqlServerClient(config.sql, config.invoice, filter_mode) {}

// Carries both the branch code and the recorder list, whatever the mode is.
BeklemeFilter SqlServerClient::bekleme_filter() const {
  return {filter_mode_, settings_.sube_kodu, parse_kaydeden_list(settings_.kaydeden_filter)};
}

// Can be empty when neither setting is filled in. Callers have to handle that: erp_database
// throws, list_kaydeden skips its invoice query.
std::string SqlServerClient::wolvox_db() const {
  return settings_.database.empty() ? settings_.wolvox_db_2023 : settings_.database;
}

// Falls back in steps: the 2021 database, then the general one, then the 2023 one.
std::string SqlServerClient::wolvox_db_stokhr() const {
  return settings_.wolvox_db_2021.empty() ? wolvox_db() : settings_.wolvox_db_2021;
}

std::string SqlServerClient::active_driver() const {
  return active_driver_.empty() ? settings_.driver : active_driver_;
}

SqlLogin SqlServerClient::login() const {
  return {settings_.server, settings_.database, settings_.user, settings_.password, settings_.driver};
}

std::unique_ptr<Connection> SqlServerClient::open_connection() {
  SqlConnection c = connector_(login());
  // Set only after connector_ has returned, so a failed attempt leaves the last working driver in
  // place.
  active_driver_ = c.driver;
  return std::move(c.connection);
}

// keeper_ holds a callback that captures this, so the client must stay at one address; that is why
// copying is deleted.
std::unique_ptr<Connection> SqlServerClient::connect() { return keeper_.connection(); }

std::unique_ptr<BeklemeClaim> SqlServerClient::claim_bekleme() {
  // The connection is handed to the claim and not closed here, because the row locks last only as
  // long as its transaction.
  return std::make_unique<StatementClaim>(connect(), mssql::claim_bekleme(table()));
}

std::vector<std::string> SqlServerClient::list_databases() {
  std::string driver;
  // Works from the login directly, without connector_ or keeper_. The driver is taken over only if
  // the call succeeds.
  std::vector<std::string> names = list_sql_databases(login(), list_odbc_drivers(), driver);
  active_driver_ = driver;
  return names;
}

std::pair<bool, std::string> SqlServerClient::test_connection() {
  try {
    auto con = connect();
    // Reads the pending table, not just the login, so a wrong database or table name fails the
    // test too. An empty table passes.
    con->execute("SELECT TOP 1 BLKODU FROM dbo." + bracket(table()));
    std::string version;
    try {
      ResultSet rs = con->execute("SELECT CAST(SERVERPROPERTY('ProductVersion') AS varchar(32))");
      if (!rs.rows.empty() && !rs.rows[0].empty()) version = rs.rows[0][0].as_text();
    } catch (const std::exception&) {
      // The version is only shown; its absence is no failure.
    }
    close_quietly(*con);
    std::string msg = "SQL Server bağlantısı başarılı (" + settings_.database + ", sürücü=" + active_driver();
    if (!version.empty()) msg += ", SQL=" + version;
    return {true, msg + ")."};
  } catch (const std::exception& e) {
    return {false, e.what()};
  }
}

std::vector<BeklemeRow> SqlServerClient::list_bekleme(int limit) {
  auto con = connect();
  ResultSet rs = run(*con, mssql::list_bekleme(table(), limit, bekleme_filter()));
  close_quietly(*con);
  std::vector<BeklemeRow> rows;
  for (size_t i = 0; i < rs.rows.size(); ++i) rows.push_back(bekleme_row_from(rs, i));
  return rows;
}

std::vector<std::string> SqlServerClient::list_kaydeden() { return list_kaydeden(std::nullopt); }

std::vector<std::string> SqlServerClient::list_kaydeden(const std::optional<std::string>& source_app) {
  // Without an argument the invoice setting decides, and the fixed name steps in when the result
  // is empty.
  std::string app = source_app.value_or(invoice_.source_app);
  if (app.empty()) app = "whizlisatis8";
  app = util::trim(app);
  auto con = connect();
  std::vector<std::string> names;
  // Without an ERP database there is no invoice table to ask.
  if (!util::trim(wolvox_db()).empty())
    names = distinct_names(run(*con, mssql::list_kaydeden_fatura(wolvox_db(), app)));
  // Reached both when no ERP database is named and when the invoices yield no recorder.
  if (names.empty()) names = distinct_names(run(*con, mssql::list_kaydeden_bekleme(table())));
  close_quietly(*con);
  return names;
}

std::optional<BeklemeRow> SqlServerClient::get_bekleme(int64_t blkodu) {
  auto con = connect();
  ResultSet rs = run(*con, mssql::get_bekleme(table(), blkodu));
  close_quietly(*con);
  if (rs.rows.empty()) return std::nullopt;
  return bekleme_row_from(rs, 0);
}

void SqlServerClient::write_one(const SqlStatement& st) {
  auto con = connect();
  run(*con, st);
  // Without this commit the change would be lost on closing. If the statement throws, the commit
  // is never reached.
  con->commit();
  close_quietly(*con);
}

void SqlServerClient::update_fis_notu(int64_t blkodu, const std::string& note) {
  write_one(mssql::update_fis_notu(table(), blkodu, note));
}

void SqlServerClient::update_fatura_no(int64_t blkodu, const std::string& fatura_no) {
  write_one(mssql::update_fatura_no(table(), blkodu, fatura_no));
}

int64_t SqlServerClient::update_bekleme_dataset(int64_t blkodu, const std::string& dataset, double toplam,
                                                const std::optional<std::string>& odeme_blob,
                                                const std::optional<std::string>& genel_blob,
                                                const std::optional<std::string>& fis_notu) {
  auto con = connect();
  try {
    // A negative count, which a driver may give when it does not know the number, is treated as 0
    // and settled by the key lookup below.
    int64_t changed = std::max<int64_t>(
        run(*con, mssql::update_bekleme_dataset(table(), blkodu, dataset, toplam, odeme_blob, genel_blob, fis_notu))
            .affected,
        0);
    if (changed == 0) {
      // Zero rows alone does not prove that the record is missing. With a count of -1 and the key
      // present, the method returns 1; with the key absent, it throws and the handler below rolls
      // back.
      if (run(*con, mssql::find_bekleme_key(table(), blkodu)).rows.empty())
        throw RuntimeError("SQL UPDATE: BLKODU=" + std::to_string(blkodu) + " bulunamadı (UPDATE 0 satır).");
      changed = 1;
    }
    con->commit();
    close_quietly(*con);
    return changed;
  } catch (const std::exception&) {
    try {
      con->rollback();
    } catch (const std::exception&) {
      // The original error is the one worth reporting.
    }
    close_quietly(*con);
    // Rethrows the first error, as the handler for a failed rollback has already ended.
    throw;
  }
}

std::optional<BeklemeFullRecord> SqlServerClient::get_bekleme_full(int64_t blkodu) {
  auto con = connect();
  ResultSet rs = run(*con, mssql::get_bekleme_full(table(), blkodu));
  close_quietly(*con);
  if (rs.rows.empty()) return std::nullopt;
  return full_record_from(rs, 0);
}

int64_t SqlServerClient::delete_bekleme(int64_t blkodu) {
  auto con = connect();
  int64_t n = run(*con, mssql::delete_bekleme(table(), blkodu)).affected;
  con->commit();
  close_quietly(*con);
  // An unknown count is reported as 0, so 0 does not prove that nothing was deleted.
  return n < 0 ? 0 : n;
}

void SqlServerClient::insert_bekleme_full(const BeklemeFullRecord& data) {
  if (data.empty()) throw ValueError("Geri yüklenecek veri boş.");
  // Built before connecting, so a record that cannot be turned into a statement opens no
  // connection. The same statement serves both attempts.
  SqlStatement insert = mssql::insert_bekleme_full(table(), data);
  auto con = connect();
  try {
    run(*con, insert);
    con->commit();
    close_quietly(*con);
    return;
  } catch (const RuntimeError& e) {
    // Only an error that mentions "identity", in any case, leads to the second attempt; others go
    // to the caller.
    if (util::to_lower(e.what()).find("identity") == std::string::npos) throw;
  }
  // The key is an identity column: the record keeps its own key only with IDENTITY_INSERT on.
  auto switch_off = [&] {
    try {
      con->execute(mssql::identity_insert(table(), false));
      con->commit();
    } catch (const std::exception&) {
      // Best effort: the setting ends with the session anyway.
    }
  };
  try {
    // Ends the failed attempt's transaction first. The switch and the insert must share this
    // connection, since IDENTITY_INSERT applies to one session.
    con->rollback();
    con->execute(mssql::identity_insert(table(), true));
    run(*con, insert);
    con->commit();
  } catch (const std::exception&) {
    switch_off();
    close_quietly(*con);
    throw;
  }
  // SQL Server allows this setting for one table per session at a time, so it is turned off after
  // success as well as after failure.
  switch_off();
  close_quietly(*con);
}

bool SqlServerClient::exists_bekleme(int64_t blkodu) {
  auto con = connect();
  bool found = !run(*con, mssql::exists_bekleme(table(), blkodu)).rows.empty();
  close_quietly(*con);
  return found;
}

std::vector<std::string> SqlServerClient::list_sube_kodlari() {
  auto con = connect();
  std::vector<std::string> codes = distinct_names(run(*con, mssql::list_sube_kodlari(table())));
  // The customer table is asked only when the pending list offers no code. An error in the first
  // query still reaches the caller; one in the second leaves the list empty.
  if (codes.empty() && !settings_.database.empty()) {
    try {
      codes = distinct_names(run(*con, mssql::list_sube_kodlari_cari(settings_.database)));
    } catch (const std::exception&) {
      // A database without CARI simply offers no codes.
    }
  }
  close_quietly(*con);
  return codes;
}

}  // namespace qorvel::db

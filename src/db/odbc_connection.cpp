/*
 * Holds one ODBC session behind the Connection interface and lists the installed drivers. The
 * constructor goes through environment, connection handle, login and commit mode in that order,
 * and an object exists only if all of it worked. From then on connected_ decides: prepare, commit
 * and rollback throw once it is false, while closing again does nothing.
 */
#include "db/odbc_connection.h"

#include <algorithm>

#include "db/odbc_handle.h"
#include "db/odbc_statement.h"
#include "util/errors.h"

namespace qorvel::db {

namespace {
using odbc::Handle;

class OdbcConnection : public Connection {
 public:
  OdbcConnection(const std::string& connection_string, const OdbcOptions& options)
      : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE), autocommit_(options.autocommit) {
    // The driver manager wants the ODBC version declared before it allocates a connection handle
    // on the environment.
    odbc::check(SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                env_, "ODBC ortamı hazırlanamadı");
    dbc_ = Handle(SQL_HANDLE_DBC, env_.get());
    // A login timeout only counts when set before connecting. Its result is not checked, so a
    // driver without this attribute still gets its attempt to connect.
    if (options.login_timeout_seconds > 0)
      SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_LOGIN_TIMEOUT,
                         reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(options.login_timeout_seconds)), 0);
    odbc::WText wide = odbc::to_wide(connection_string);
    SQLSMALLINT out_len = 0;
    SQLRETURN rc = SQLDriverConnectW(dbc_.get(), nullptr, wide.data(), static_cast<SQLSMALLINT>(wide.size()),
                                     nullptr, 0, &out_len, SQL_DRIVER_NOPROMPT);
    if (!odbc::succeeded(rc)) {
      std::string why = odbc::diagnostics(SQL_HANDLE_DBC, dbc_.get());
      throw RuntimeError(why.empty() ? "ODBC bağlantısı kurulamadı." : why);
    }
    connected_ = true;
    SQLULEN mode = autocommit_ ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    SQLRETURN arc = SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(mode), 0);
    if (!odbc::succeeded(arc)) {
      // Read before disconnect(), whose calls on the same handle replace its diagnostic records.
      std::string why = odbc::diagnostics(SQL_HANDLE_DBC, dbc_.get());
      // A constructor that throws gets no destructor call, so the open line is dropped by hand
      // before dbc_ frees its handle.
      disconnect();
      throw RuntimeError("ODBC otomatik onay ayarlanamadı: " + why);
    }
  }

  ~OdbcConnection() override { disconnect(); }

  // The statement receives the raw connection handle and no share in its ownership, so this
  // connection must stay open while the statement is used.
  std::unique_ptr<Statement> prepare(const std::string& sql) override {
    require_open();
    return std::make_unique<odbc::OdbcStatement>(dbc_.get(), sql);
  }

  void commit() override { end_transaction(SQL_COMMIT, "ODBC onaylama (commit) başarısız"); }
  void rollback() override { end_transaction(SQL_ROLLBACK, "ODBC geri alma (rollback) başarısız"); }
  void close() override { disconnect(); }

 private:
  void require_open() const {
    if (!connected_) throw RuntimeError("ODBC bağlantısı kapalı.");
  }

  void end_transaction(SQLSMALLINT kind, const char* what) {
    require_open();
    // With autocommit each statement is already final, so commit and rollback do nothing, though
    // on a closed connection they still throw.
    if (autocommit_) return;
    odbc::check(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), kind), dbc_, what);
  }

  // Anything not committed is rolled back before the line is dropped.
  void disconnect() noexcept {
    // close() followed by the destructor comes here twice; the flag, cleared first, makes the
    // second pass a no-op.
    if (!connected_) return;
    connected_ = false;
    // ODBC refuses to disconnect while a manual transaction is open, so it is ended first.
    if (!autocommit_) SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
    SQLDisconnect(dbc_.get());
  }

  Handle env_;
  Handle dbc_;  // declared after env_: freed before it
  bool autocommit_;
  bool connected_ = false;
};
}  // namespace

std::unique_ptr<Connection> open_odbc(const std::string& connection_string, const OdbcOptions& options) {
  return std::make_unique<OdbcConnection>(connection_string, options);
}

std::vector<std::string> installed_odbc_drivers() {
  std::vector<std::string> names;
  try {
    Handle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
      SQLWCHAR name[512] = {};
      SQLWCHAR attrs[2048] = {};
      SQLSMALLINT name_len = 0, attrs_len = 0;
      SQLRETURN rc = SQLDriversW(env.get(), direction, name, 511, &name_len, attrs, 2047, &attrs_len);
      // The end of the list and an error both stop here; names read so far are kept.
      if (!odbc::succeeded(rc)) break;
      // The reported length is that of the whole name even when it was cut to fit, so the cap
      // keeps the read inside the buffer: 600 reads 511 units.
      names.push_back(odbc::from_wide(name, std::min<size_t>(static_cast<size_t>(name_len), 511)));
      direction = SQL_FETCH_NEXT;
    }
  } catch (const RuntimeError&) {
    // No driver manager environment: no drivers.
  }
  return names;
}

}  // namespace qorvel::db

#pragma once
// SQL Server client through ODBC: the pending list (BEKLEME_LISTESI) and the
// ERP tables. Holds no open connection between calls: pending-list operations
// open their own and close it before returning, also on failure; ERP
// operations run on the caller's connection.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/app_config.h"
#include "db/bekleme.h"
#include "db/erp_client.h"
#include "db/odbc_sql.h"
#include "db/sqlserver_sql.h"

namespace qorvel::db {

class SqlServerClient : public BeklemeClient, public ErpClient {
 public:
  SqlServerClient(const SqlServerClient&) = delete;
  SqlServerClient& operator=(const SqlServerClient&) = delete;
  // Opens a connection for a login; the default tries the installed drivers.
  using Connector = std::function<SqlConnection(const SqlLogin&)>;

  SqlServerClient(config::SqlSettings settings, config::InvoiceDefaults invoice,
                  const std::string& filter_mode = "sube", Connector connector = {});
  explicit SqlServerClient(const config::AppConfig& config, const std::string& filter_mode = "sube");

  const config::SqlSettings& settings() const { return settings_; }
  const std::string& filter_mode() const { return filter_mode_; }
  // The filter list_bekleme applies.
  BeklemeFilter bekleme_filter() const;

  // Database of the invoice tables / of STOKHR.
  std::string wolvox_db() const override;
  std::string wolvox_db_stokhr() const override;
  // Driver of the last successful connection, else the configured one.
  std::string active_driver() const override;

  // Automatic commit off, large texts read whole.
  std::unique_ptr<Connection> connect() override;
  std::vector<std::string> list_databases();

  std::unique_ptr<ConnectionKeeper::Keeping> keep_connection() override { return keeper_.keep(); }
  // Rows locked with UPDLOCK, ROWLOCK in the (kept) connection's transaction.
  std::unique_ptr<BeklemeClaim> claim_bekleme() override;

  std::pair<bool, std::string> test_connection() override;
  std::vector<BeklemeRow> list_bekleme(int limit = 500) override;
  std::vector<std::string> list_kaydeden() override;
  // Recorders of invoices written by `source_app` (else the invoice setting),
  // busiest first; the pending list's recorders when there are none.
  std::vector<std::string> list_kaydeden(const std::optional<std::string>& source_app);
  std::optional<BeklemeRow> get_bekleme(int64_t blkodu) override;
  void update_fis_notu(int64_t blkodu, const std::string& note) override;
  void update_fatura_no(int64_t blkodu, const std::string& fatura_no) override;
  int64_t update_bekleme_dataset(int64_t blkodu, const std::string& dataset, double toplam,
                                 const std::optional<std::string>& odeme_blob = std::nullopt,
                                 const std::optional<std::string>& genel_blob = std::nullopt,
                                 const std::optional<std::string>& fis_notu = std::nullopt) override;
  std::optional<BeklemeFullRecord> get_bekleme_full(int64_t blkodu) override;
  int64_t delete_bekleme(int64_t blkodu) override;
  void insert_bekleme_full(const BeklemeFullRecord& data) override;
  bool exists_bekleme(int64_t blkodu) override;
  std::vector<std::string> list_sube_kodlari() override;

  // ---- ERP side ----
  ErpBackend backend() const override { return ErpBackend::SqlServer; }
  std::string table_sql(std::string_view table, std::string_view database = {}) const override;
  std::vector<std::string> stok_databases(bool faturahr) const override;
  int64_t next_sequence(Connection& con, const std::string& name, const std::string& database = {}) override;
  const ErpSequenceNames& sequences() const override { return sequences_; }
  bool table_exists(Connection& con, std::string_view table, std::string_view database = {}) override;
  DeleteCounts delete_invoice_rows(Connection& con, int64_t blftkodu, const InvoiceKeys& keys,
                                   const std::string& fatura_no) override;

 private:
  SqlLogin login() const;
  // The database an ERP statement names: `database`, else the home of `table`.
  // Throws RuntimeError for a blank name, which SQL Server would reject as "[]".
  std::string erp_database(std::string_view database, std::string_view table = {}) const;
  std::unique_ptr<Connection> open_connection();
  const std::string& table() const { return settings_.bekleme_table; }
  ResultSet run(Connection& con, const SqlStatement& st) { return con.execute(st.sql, st.params); }
  void write_one(const SqlStatement& st);

  config::SqlSettings settings_;
  config::InvoiceDefaults invoice_;
  std::string filter_mode_;
  Connector connector_;
  std::string active_driver_;
  ErpSequenceNames sequences_;
  std::map<std::string, bool> table_cache_;
  ConnectionKeeper keeper_{[this] { return open_connection(); }};
};

}  // namespace qorvel::db

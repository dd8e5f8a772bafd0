#pragma once
// ERP client on a Firebird .fdb: every table bare in the one database file,
// keys from generators. The connection comes from an injected opener, so the
// factory decides how to reach the file and tests open an embedded database.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "db/erp_client.h"

namespace qorvel::db {

using ConnectionOpener = std::function<std::unique_ptr<Connection>()>;

// A generator name fit to be written into SQL: trimmed, only [A-Za-z0-9_$].
// ValueError "Generator adı boş." / "Geçersiz generator: {name}" otherwise.
std::string checked_generator_name(std::string_view name);

class FirebirdErpClient : public ErpClient {
 public:
  explicit FirebirdErpClient(ConnectionOpener opener, ErpSequenceNames sequences = {});

  ErpBackend backend() const override { return ErpBackend::Firebird; }
  std::string wolvox_db() const override { return "FIREBIRD"; }
  std::string wolvox_db_stokhr() const override { return "FIREBIRD"; }
  std::string active_driver() const override { return "firebird"; }
  std::string table_sql(std::string_view table, std::string_view database = {}) const override;
  std::vector<std::string> stok_databases(bool faturahr) const override;

  std::unique_ptr<Connection> connect() override;
  int64_t next_sequence(Connection& con, const std::string& name, const std::string& database = {}) override;
  const ErpSequenceNames& sequences() const override { return sequences_; }
  bool table_exists(Connection& con, std::string_view table, std::string_view database = {}) override;
  std::vector<std::string> list_kasa_adlari(Connection* con = nullptr) override;
  DeleteCounts delete_invoice_rows(Connection& con, int64_t blftkodu, const InvoiceKeys& keys,
                                   const std::string& fatura_no) override;

 private:
  ConnectionOpener opener_;
  ErpSequenceNames sequences_;
  std::map<std::string, bool> table_cache_;
};

}  // namespace qorvel::db

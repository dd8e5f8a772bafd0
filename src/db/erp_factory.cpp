/*
 * Chooses and builds the ERP client that transfers write to. create_erp_client lets
 * resolve_bekleme_source pick the backend, checks that its settings are filled in, then calls one
 * of the two builders. The builders can also be called directly, but that check is not in them.
 */
#include "db/erp_factory.h"

#include "db/bekleme.h"
#include "db/fb_connection.h"
#include "db/firebird.h"
#include "db/firebird_erp.h"
#include "db/sqlserver.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::db {

// A value of only spaces counts as empty and leaves the default; any other value is stored
// untrimmed.
ErpSequenceNames erp_sequence_names(const config::SqlSettings& sql) {
  ErpSequenceNames names;
  auto take = [](std::string& into, const std::string& value) {
    if (!util::trim(value).empty()) into = value;
  };
  take(names.fatura, sql.sequence_fatura);
  take(names.faturahr, sql.sequence_faturahr);
  take(names.stokhr, sql.sequence_stokhr);
  take(names.carihr, sql.sequence_carihr);
  take(names.kasahr, sql.sequence_kasahr);
  return names;
}

std::unique_ptr<ErpClient> make_firebird_erp_client(const config::FirebirdSettings& settings,
                                                    const config::AppConfig& cfg) {
  // The lambda holds its own copy of the parameters, so it stays usable after settings is gone.
  FbConnectParams params = firebird_connect_params(settings);
  return std::make_unique<FirebirdErpClient>([params] { return open_firebird(params); },
                                             erp_sequence_names(cfg.sql));
}

std::unique_ptr<ErpClient> make_sql_erp_client(const config::SqlSettings& settings, const config::AppConfig& cfg) {
  return std::make_unique<SqlServerClient>(settings, cfg.invoice);
}

std::unique_ptr<ErpClient> create_erp_client(const config::AppConfig& cfg, const config::DbSettingsFile& dbf) {
  if (resolve_bekleme_source(dbf) == "firebird") {
    if (util::trim(cfg.firebird.database).empty()) throw RuntimeError("Firebird kaynak seçili — .fdb yolu gerekli.");
    return make_firebird_erp_client(cfg.firebird, cfg);
  }
  // The ERP section of the settings file wins; cfg.sql serves only when there is none.
  config::SqlSettings sql = dbf.sql_for_erp().value_or(cfg.sql);
  if (util::trim(sql.server).empty() && util::trim(sql.database).empty())
    throw RuntimeError("SQL ERP ayarı yok — kontrol edilemez.");
  return make_sql_erp_client(sql, cfg);
}

}  // namespace qorvel::db

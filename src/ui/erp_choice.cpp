/*
 * Builds the ERP client that matches the pending-list source in the settings, and throws when the
 * connection fields it needs are blank.
 */
#include "ui/erp_choice.h"

#include "db/fb_connection.h"
#include "db/firebird.h"
#include "db/firebird_erp.h"
#include "db/sqlserver.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::ui {

std::unique_ptr<db::ErpClient> erp_client_or_raise(const config::AppConfig& cfg,
                                                   const config::DbSettingsFile& dbf) {
  if (dbf.bekleme_source() == "firebird") {
    if (util::trim(cfg.firebird.database).empty()) {
      throw RuntimeError(
          "Firebird seçili — ERP INSERT için .fdb yolu gerekli.\nAyarlar → Firebird → Database dosyası.");
    }
    // Captured by value below, so the opener stays valid after cfg is gone.
    const db::FbConnectParams params = db::firebird_connect_params(cfg.firebird);
    return std::make_unique<db::FirebirdErpClient>([params] { return db::open_firebird(params); });
  }
  config::AppConfig erp_cfg = cfg;
  if (auto sql = dbf.sql_for_erp()) erp_cfg.sql = *sql;
  // Throws only when both are blank; a server without a database name passes, and so does the
  // reverse.
  if (util::trim(erp_cfg.sql.server).empty() && util::trim(erp_cfg.sql.database).empty()) {
    throw RuntimeError("SQL seçili — ERP için sunucu/veritabanı gerekli.\nAyarlar → SQL Server.");
  }
  return std::make_unique<db::SqlServerClient>(erp_cfg);
}

}  // namespace qorvel::ui

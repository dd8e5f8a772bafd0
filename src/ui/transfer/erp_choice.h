#pragma once
// The ERP client of the active pending-list source, for the stock check and
// the cash-box list: Firebird writes into the same .fdb, SQL Server into the
// ERP database of the SQL settings.
#include <memory>
#include <string>

#include "config/db_settings.h"
#include "db/erp_client.h"

namespace qorvel::ui {

// Throws RuntimeError with the Turkish settings hint when the source's
// connection settings are incomplete.
std::unique_ptr<db::ErpClient> erp_client_or_raise(const config::AppConfig& cfg,
                                                   const config::DbSettingsFile& dbf);

// Where that client writes, as one text: the same for two clients of one database.
std::string erp_location(const config::AppConfig& cfg, const config::DbSettingsFile& dbf);

}  // namespace qorvel::ui

#pragma once
// Building the ERP client that matches the pending-list source: the same .fdb
// for a Firebird source, the SQL Server ERP database otherwise.
#include <memory>

#include "config/app_config.h"
#include "config/db_settings.h"
#include "db/erp_client.h"

namespace qorvel::db {

// Generator names of the SQL section (empty ones fall back to the defaults).
ErpSequenceNames erp_sequence_names(const config::SqlSettings& sql);

// Clients for one section each; both also take the application settings.
std::unique_ptr<ErpClient> make_firebird_erp_client(const config::FirebirdSettings& settings,
                                                    const config::AppConfig& cfg);
std::unique_ptr<ErpClient> make_sql_erp_client(const config::SqlSettings& settings, const config::AppConfig& cfg);

// The client the transfers write to. RuntimeError "Firebird kaynak seçili —
// .fdb yolu gerekli." / "SQL ERP ayarı yok — kontrol edilemez." when the
// chosen backend is not configured.
std::unique_ptr<ErpClient> create_erp_client(const config::AppConfig& cfg, const config::DbSettingsFile& dbf);

}  // namespace qorvel::db

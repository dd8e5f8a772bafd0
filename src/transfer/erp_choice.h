#pragma once
// The ERP side of the active pending-list source: Firebird writes into the
// same .fdb, SQL Server into the ERP database of the SQL settings.
#include <memory>
#include <optional>
#include <string>

#include "archive/record_folders.h"
#include "config/db_settings.h"
#include "db/erp_client.h"
#include "db/erp_memory.h"
#include "transfer/transfer_types.h"

namespace qorvel::transfer {

// Throws RuntimeError with the Turkish settings hint when the source's
// connection settings are incomplete.
std::unique_ptr<db::ErpClient> erp_client_or_raise(const config::AppConfig& cfg,
                                                   const config::DbSettingsFile& dbf);

// Where that client writes, as one text: the same for two clients of one database.
std::string erp_location(const config::AppConfig& cfg, const config::DbSettingsFile& dbf);

// What every ERP client of one program shares. With `keep_marks` its number
// marks are kept in the application folder for the next start; without, as
// for a run that may write nothing, they live only as long as the program.
std::shared_ptr<db::ErpMemory> program_erp_memory(const archive::RecordFolders& folders, bool keep_marks = true);

// The invoice writer's backend, or why there is none (a box's title and text).
struct BackendChoice {
  std::optional<ErpBackendChoice> choice;
  std::string title;
  std::string message;
};
BackendChoice require_erp_backend(const config::AppConfig& cfg, const config::DbSettingsFile& dbf);

}  // namespace qorvel::transfer

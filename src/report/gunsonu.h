#pragma once
// End-of-day reconciliation: did every sale of a day become exactly one
// invoice, and do the invoices add up to the sales? Only reads.
#include <optional>
#include <string>

#include "archive/record_folders.h"
#include "config/app_config.h"
#include "db/bekleme.h"
#include "db/erp_client.h"
#include "invoice/sale_invoices.h"
#include "report/gunsonu_types.h"

namespace qorvel::report {

struct GunSonuSources {
  db::BeklemeClient* bekleme = nullptr;  // null: the pending list is not read
  db::ErpClient* erp = nullptr;
  archive::RecordFolders folders;
  // Line keys looked back over for invoices of sales that have none in the range.
  int64_t lookback = invoice::SALE_LOOKBACK_LINES;
};

// A day ("YYYY-MM-DD") or a range, checked; an empty `to` means the same day
// and a blank branch means all. Throws ValueError with a Turkish message.
GunSonuQuery make_query(const std::string& from, const std::string& to = "",
                        const std::optional<std::string>& sube = std::nullopt);

// Database errors propagate (RuntimeError).
GunSonu build_gunsonu(const GunSonuSources& sources, const GunSonuQuery& query);

// With the clients of the settings: the pending list and ERP the transfers use.
GunSonu run_gunsonu(const config::AppConfig& cfg, const config::DbSettingsFile& dbf, const GunSonuQuery& query,
                    const archive::RecordFolders& folders = archive::RecordFolders::standard());

// 0 when nothing needs attention, 1 otherwise.
int gunsonu_exit_code(const GunSonu& g);

}  // namespace qorvel::report

// Where the two concrete pending-list clients plug into create_bekleme_client.
#include "db/bekleme_clients.h"

#include "db/firebird.h"
#include "db/sqlserver.h"

namespace qorvel::db {

// Needs only the source's own section and the filter mode; no invoice settings are passed on.
std::unique_ptr<BeklemeClient> make_firebird_bekleme_client(const config::FirebirdSettings& settings,
                                                            const std::string& filter_mode) {
  return std::make_unique<FirebirdClient>(settings, filter_mode);
}

// Only the invoice part of `cfg` reaches the client, so a client that needs another setting must
// have it passed here as well.
std::unique_ptr<BeklemeClient> make_sql_bekleme_client(const config::SqlSettings& settings,
                                                       const config::AppConfig& cfg,
                                                       const std::string& filter_mode) {
  return std::make_unique<SqlServerClient>(settings, cfg.invoice, filter_mode);
}

}  // namespace qorvel::db

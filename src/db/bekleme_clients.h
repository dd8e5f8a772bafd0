#pragma once
// Construction of the two concrete pending-list clients: the one place where
// FirebirdClient and SqlServerClient plug into create_bekleme_client.
#include <memory>
#include <string>

#include "config/app_config.h"
#include "db/bekleme.h"

namespace qorvel::db {

std::unique_ptr<BeklemeClient> make_firebird_bekleme_client(const config::FirebirdSettings& settings,
                                                            const std::string& filter_mode);
std::unique_ptr<BeklemeClient> make_sql_bekleme_client(const config::SqlSettings& settings,
                                                       const config::AppConfig& cfg,
                                                       const std::string& filter_mode);

}  // namespace qorvel::db

// PLUG-IN POINT: replace each body with the construction of the real client
// (FirebirdClient, SqlServerClient) once it exists.
#include "db/bekleme_clients.h"

#include "util/errors.h"

namespace qorvel::db {

std::unique_ptr<BeklemeClient> make_firebird_bekleme_client(const config::FirebirdSettings&,
                                                            const std::string&) {
  throw RuntimeError("Firebird bekleme istemcisi henüz desteklenmiyor.");
}

std::unique_ptr<BeklemeClient> make_sql_bekleme_client(const config::SqlSettings&, const config::AppConfig&,
                                                       const std::string&) {
  throw RuntimeError("SQL Server bekleme istemcisi henüz desteklenmiyor.");
}

}  // namespace qorvel::db

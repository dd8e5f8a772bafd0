/*
 * Chooses the pending-list client from the source named in the settings and gives it that source's
 * section and the filter mode. The form that takes an environment loads the settings and hands
 * them to the form that does the choosing.
 */
#include "db/bekleme.h"

#include "db/bekleme_clients.h"
#include "db/bekleme_filter.h"
#include "util/errors.h"

namespace qorvel::db {

std::string resolve_bekleme_source(const config::DbSettingsFile& dbf) { return dbf.bekleme_source(); }

std::unique_ptr<BeklemeClient> create_bekleme_client(const config::AppConfig& cfg,
                                                     const config::DbSettingsFile& dbf) {
  std::string source = resolve_bekleme_source(dbf);
  std::string mode = active_filter_mode(dbf);
  if (source == "sql") {
    // The flag alone is not enough: the section is dereferenced just below, so it must be present
    // too.
    if (!dbf.sql_enabled || !dbf.sql) throw RuntimeError("SQL bekleme kaynağı için sql.enabled=true gerekli.");
    return make_sql_bekleme_client(*dbf.sql, cfg, mode);
  }
  if (source == "firebird") {
    if (!dbf.firebird_enabled || !dbf.firebird)
      throw RuntimeError("Firebird bekleme kaynağı için firebird.enabled=true gerekli.");
    return make_firebird_bekleme_client(*dbf.firebird, mode);
  }
  throw RuntimeError("db.settings.json içinde bekleme_source: \"sql\" veya firebird.enabled=true tanımlayın.");
}

std::unique_ptr<BeklemeClient> create_bekleme_client(const config::ConfigEnv& env) {
  auto [cfg, dbf] = config::load_app_config(env);
  return create_bekleme_client(cfg, dbf);
}

std::vector<std::string> list_kaydeden_choices(const config::AppConfig& cfg, const config::DbSettingsFile& dbf) {
  // The client lives only for this statement, while the names are returned by value and outlast
  // it.
  return create_bekleme_client(cfg, dbf)->list_kaydeden();
}

}  // namespace qorvel::db

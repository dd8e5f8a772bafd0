/*
 * Turns the configured pending-list source into the matching ERP side: a client, a location text
 * or a backend choice. The functions branch alike, with "firebird" on one side and anything else
 * treated as SQL, so a change to one branch usually concerns the others. Missing settings raise an
 * exception in one function and become a message box's text in another.
 */
#include "transfer/erp_choice.h"

#include "db/erp_factory.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::transfer {

std::unique_ptr<db::ErpClient> erp_client_or_raise(const config::AppConfig& cfg,
                                                   const config::DbSettingsFile& dbf) {
  if (dbf.bekleme_source() == "firebird") {
    // Trimmed first, so a path of blanks counts as missing.
    if (util::trim(cfg.firebird.database).empty()) {
      throw RuntimeError(
          "Firebird seçili — ERP INSERT için .fdb yolu gerekli.\nAyarlar → Firebird → Database dosyası.");
    }
    return db::make_firebird_erp_client(cfg.firebird, cfg);
  }
  // The ERP's own SQL settings win; the general ones serve only when there are none.
  const config::SqlSettings sql = dbf.sql_for_erp().value_or(cfg.sql);
  if (util::trim(sql.server).empty() && util::trim(sql.database).empty()) {
    throw RuntimeError("SQL seçili — ERP için sunucu/veritabanı gerekli.\nAyarlar → SQL Server.");
  }
  return db::make_sql_erp_client(sql, cfg);
}

// The separator keeps neighbouring fields apart: without it host "ab" with database "c" would
// equal "a" with "bc".
std::string erp_location(const config::AppConfig& cfg, const config::DbSettingsFile& dbf) {
  if (dbf.bekleme_source() == "firebird") return "firebird\x1f" + cfg.firebird.host + "\x1f" + cfg.firebird.database;
  const config::SqlSettings sql = dbf.sql_for_erp().value_or(cfg.sql);
  return "sql\x1f" + sql.server + "\x1f" + sql.database;
}

std::shared_ptr<db::ErpMemory> program_erp_memory(const archive::RecordFolders& folders, bool keep_marks) {
  auto memory = std::make_shared<db::ErpMemory>();
  if (keep_marks) memory->numbers.keep_in(folders.app_folder / db::NUMBER_MARKS_FILENAME);
  return memory;
}

// Does not throw for missing settings: `choice` stays empty and the title and message say why, so
// callers must test it first.
BackendChoice require_erp_backend(const config::AppConfig& cfg, const config::DbSettingsFile& dbf) {
  BackendChoice out;
  if (dbf.bekleme_source() == "firebird") {
    if (util::trim(cfg.firebird.database).empty()) {
      out.title = "Firebird ERP";
      out.message =
          "Kaynak Firebird — fatura INSERT bu .fdb içine yazılacak.\n"
          "Ayarlar → Firebird → Database dosyasını seçin.";
      return out;
    }
    out.choice = ErpBackendChoice{"firebird", std::nullopt, cfg.firebird};
    return out;
  }
  config::SqlSettings sql = dbf.sql_for_erp().value_or(cfg.sql);
  if (util::trim(sql.server).empty() && util::trim(sql.database).empty()) {
    out.title = "SQL ERP";
    out.message =
        "Kaynak SQL — fatura INSERT SQL Server’a yazılacak.\n"
        "Ayarlar → SQL Server: sunucu / veritabanı doldurun.";
    return out;
  }
  out.choice = ErpBackendChoice{"sql", sql, std::nullopt};
  return out;
}

}  // namespace qorvel::transfer

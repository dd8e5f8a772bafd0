/*
 * Builds one line by appending parts in a fixed order: source, location, ERP state and active
 * filter. Each optional part brings its own leading separator, so a part that is left out leaves
 * no stray mark behind.
 */
#include "ui/main/list_status.h"

#include "db/bekleme_filter.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

// Gives an empty text for another source or when the settings of the named one are absent. Server
// and database are independent: a database alone gives " / WOLVOX8".
std::string location(const std::string& source, const config::DbSettingsFile& dbf) {
  std::string server;
  std::string database;
  if (source == "sql" && dbf.sql) {
    server = util::trim(dbf.sql->server);
    database = util::trim(dbf.sql->database);
  } else if (source == "firebird" && dbf.firebird) {
    server = util::trim(dbf.firebird->host);
    database = util::trim(dbf.firebird->database);
  }
  std::string out;
  if (!server.empty()) out += " @ " + server;
  if (!database.empty()) out += " / " + database;
  return out;
}

std::string filter_part(const config::DbSettingsFile& dbf) {
  const std::string mode = db::active_filter_mode(dbf);
  std::string out = " · mod=" + db::filter_mode_label(mode);
  if (mode == "sube") {
    const std::string code = db::active_sube_kodu(dbf);
    // An empty branch code is shown as "tümü". Modes other than "sube" fall through to the
    // recorder names.
    return out + " · şube=" + (code.empty() ? std::string("tümü") : code);
  }
  const auto names = db::active_kaydeden_filters(dbf);
  if (names.empty()) return out + " · kaydeden=?";
  // The smaller of 4 and the size keeps the end iterator inside the list. Six names show the first
  // four and then " +2".
  std::vector<std::string> first(names.begin(), names.begin() + std::min<size_t>(4, names.size()));
  out += " · kaydeden=" + util::join(first, ", ");
  if (names.size() > 4) out += " +" + std::to_string(names.size() - 4);
  return out;
}

}  // namespace

std::string source_description(const config::DbSettingsFile& dbf) {
  const std::string source = dbf.bekleme_source();
  std::string out = source.empty() ? "?" : source;
  out += location(source, dbf);
  if (source == "firebird") {
    out += " · ERP=Firebird INSERT";
  } else if (source == "sql") {
    out += dbf.sql_for_erp() ? " · ERP=SQL" : " · ERP=SQL yok";
  }
  return out + filter_part(dbf);
}

}  // namespace qorvel::ui

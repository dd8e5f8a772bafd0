#pragma once
// Narrowing the pending list by branch ("sube") or by recorder ("kaydeden").
#include <optional>
#include <string>
#include <vector>

#include "config/db_settings.h"

namespace qorvel::db {

// Splits at runs of , ; | — trimmed, empties dropped, case-folded duplicates
// dropped (first form kept), order of first appearance.
std::vector<std::string> parse_kaydeden_list(const std::string& raw);
// Names joined with ", " after the same cleaning.
std::string format_kaydeden_list(const std::vector<std::string>& names);

// The filter fields of the active source's section.
struct ActiveBekleme {
  std::string source;  // "firebird" or "sql"
  std::string bekleme_table;
  std::string sube_kodu;
  std::string kaydeden_filter;
};
std::optional<ActiveBekleme> active_bekleme_settings(const config::DbSettingsFile& dbf);
std::string active_sube_kodu(const config::DbSettingsFile& dbf);
std::string active_kaydeden_filter(const config::DbSettingsFile& dbf);
std::vector<std::string> active_kaydeden_filters(const config::DbSettingsFile& dbf);
// "sube" or "kaydeden".
std::string active_filter_mode(const config::DbSettingsFile& dbf);
bool needs_kaydeden_prompt(const config::DbSettingsFile& dbf);
std::string filter_mode_label(const std::string& mode);

// Writes the cleaned names into the active source's "kaydeden_filter" and
// changes nothing else. Throws ValueError "En az bir kaydeden seçin." when no
// name remains.
void save_kaydeden_filter(const std::vector<std::string>& names,
                          const config::ConfigEnv& env = config::ConfigEnv::system());
// One text of names, parsed first.
void save_kaydeden_filter_text(const std::string& names,
                          const config::ConfigEnv& env = config::ConfigEnv::system());

}  // namespace qorvel::db

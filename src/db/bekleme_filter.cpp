/*
 * Works out whether the pending list is narrowed by branch or by recorder, and stores a new choice
 * of recorders. The reading functions build on one lookup of the active source's section, and the
 * filter mode and the prompt check follow from its fields. Saving loads the settings afresh,
 * carries their sections over as raw JSON and replaces the recorder filter in one of them.
 */
#include "db/bekleme_filter.h"

#include <algorithm>

#include "db/bekleme.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::db {

namespace {

bool is_separator(char c) { return c == ',' || c == ';' || c == '|'; }

std::string raw_text(const config::DbSettingsFile& dbf, const char* key) {
  if (!dbf.raw || !dbf.raw->is_object()) return {};
  auto it = dbf.raw->find(key);
  return (it != dbf.raw->end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Returns a copy of the section as the file holds it, so a save can change one field and pass the
// others on.
std::optional<config::Json> raw_section(const config::DbSettingsFile& dbf, const char* name) {
  if (!dbf.raw || !dbf.raw->is_object()) return std::nullopt;
  auto it = dbf.raw->find(name);
  if (it == dbf.raw->end() || !it->is_object()) return std::nullopt;
  return *it;
}

}  // namespace

std::vector<std::string> parse_kaydeden_list(const std::string& raw) {
  std::string text = util::trim(raw);
  // `folded` holds the comparison keys of `names`, so spelling is kept while letter case is
  // ignored: "Kasa; KASA,,Depo" gives Kasa and Depo.
  std::vector<std::string> names, folded;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = i;
    while (end < text.size() && !is_separator(text[end])) ++end;
    std::string name = util::trim(std::string_view(text).substr(i, end - i));
    if (!name.empty()) {
      std::string key = util::casefold(name);
      if (std::find(folded.begin(), folded.end(), key) == folded.end()) {
        folded.push_back(key);
        names.push_back(name);
      }
    }
    i = end + 1;
  }
  return names;
}

std::string format_kaydeden_list(const std::vector<std::string>& names) {
  // Joining before parsing also splits a name that itself holds a separator: the single entry
  // "A;B" becomes "A, B".
  return util::join(parse_kaydeden_list(util::join(names, ", ")), ", ");
}

std::optional<ActiveBekleme> active_bekleme_settings(const config::DbSettingsFile& dbf) {
  std::string source = resolve_bekleme_source(dbf);
  if (source == "firebird" && dbf.firebird)
    return ActiveBekleme{source, dbf.firebird->bekleme_table, dbf.firebird->sube_kodu,
                         dbf.firebird->kaydeden_filter};
  if (source == "sql" && dbf.sql)
    return ActiveBekleme{source, dbf.sql->bekleme_table, dbf.sql->sube_kodu, dbf.sql->kaydeden_filter};
  // Reached when no source is active and also when the active source has no section; the callers
  // below then get empty texts.
  return std::nullopt;
}

std::string active_sube_kodu(const config::DbSettingsFile& dbf) {
  auto a = active_bekleme_settings(dbf);
  return a ? util::trim(a->sube_kodu) : std::string();
}

std::string active_kaydeden_filter(const config::DbSettingsFile& dbf) {
  auto a = active_bekleme_settings(dbf);
  return a ? util::trim(a->kaydeden_filter) : std::string();
}

std::vector<std::string> active_kaydeden_filters(const config::DbSettingsFile& dbf) {
  return parse_kaydeden_list(active_kaydeden_filter(dbf));
}

std::string active_filter_mode(const config::DbSettingsFile& dbf) {
  std::string mode = util::to_lower(util::trim(raw_text(dbf, "bekleme_filter_mode")));
  // Only these two words count as an explicit choice. With any other text or none, the branch code
  // decides: "01" gives "sube", a blank one "kaydeden".
  if (mode == "sube" || mode == "kaydeden") return mode;
  return active_sube_kodu(dbf).empty() ? "kaydeden" : "sube";
}

bool needs_kaydeden_prompt(const config::DbSettingsFile& dbf) {
  return active_filter_mode(dbf) == "kaydeden" && active_kaydeden_filters(dbf).empty();
}

std::string filter_mode_label(const std::string& mode) {
  if (mode == "sube") return "şube";
  if (mode == "kaydeden") return "kaydeden";
  return mode;
}

void save_kaydeden_filter(const std::vector<std::string>& names, const config::ConfigEnv& env) {
  std::string formatted = format_kaydeden_list(names);
  if (formatted.empty()) throw ValueError("En az bir kaydeden seçin.");
  config::DbSettingsFile dbf = config::load_db_settings_file(env);
  // Saving over a file that could not be read would wipe the user's settings.
  if (dbf.exists() && (!dbf.raw || dbf.raw->contains("error")))
    throw RuntimeError("db.settings.json okunamadı; kaydeden filtresi kaydedilmedi.");

  std::string source = resolve_bekleme_source(dbf);
  config::DbSettingsSave args;
  // With no active source the file's own text is kept, and "sql" is used only when that is blank
  // too.
  args.bekleme_source = !source.empty() ? source : raw_text(dbf, "bekleme_source");
  if (util::trim(args.bekleme_source).empty()) args.bekleme_source = "sql";
  args.bekleme_filter_mode = active_filter_mode(dbf);
  args.firebird_enabled = dbf.firebird_enabled;
  args.sql_enabled = dbf.sql_enabled;
  args.invoice_enabled = dbf.invoice_enabled;
  args.firebird = raw_section(dbf, "firebird");
  args.sql = raw_section(dbf, "sql");
  args.invoice = raw_section(dbf, "invoice");
  // A reference into `args`, so the edit below lands in what is saved. Any source other than
  // "firebird", an empty one included, writes to the SQL section, which is created when absent.
  auto& target = (source == "firebird") ? args.firebird : args.sql;
  if (!target) target = config::Json::object();
  (*target)["kaydeden_filter"] = formatted;
  args.path = dbf.path;
  config::save_db_settings(args, env);
}

void save_kaydeden_filter_text(const std::string& names, const config::ConfigEnv& env) {
  save_kaydeden_filter(parse_kaydeden_list(names), env);
}

}  // namespace qorvel::db

/*
 * Reads the settings file, lays it over the stored configuration and writes it back. Reading and
 * saving share read_object, which separates two failures: a file the system cannot read sets
 * read_error, while damaged content yields only an error entry. Saving relies on that difference,
 * since it refuses the first and starts from an empty object after the second. Passwords are
 * turned into plain text only in the typed sections, so `raw` keeps their stored form.
 */
#include "config/db_settings.h"

#include <cerrno>
#include <cstring>

#include "config/store.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

namespace qorvel::config {

namespace {

constexpr const char* kInvalidJson = "JSON geçersiz";

Json error_entry(const std::string& text) { return Json{{"error", text}}; }

// The file's top-level object, or the error entry that stands for it;
// `read_error` holds the system's text when the file could not be read at all.
struct ReadResult {
  std::optional<Json> object;
  Json error;
  std::optional<std::string> read_error;
};

ReadResult unreadable(const std::string& why) { return {std::nullopt, error_entry(why), why}; }

ReadResult read_object(const fs::path& path) {
  util::FileRead file = util::read_file_limited(path, util::kSettingsFileLimit);
  if (file.status == util::FileRead::Status::failed) return unreadable(file.error);
  // Both callers have already seen a regular file, so missing here means it vanished in between.
  // That counts as a read error.
  if (file.status == util::FileRead::Status::missing) return unreadable(std::strerror(ENOENT));
  // A file over the limit is treated like damaged content, so read_error stays absent.
  if (file.status == util::FileRead::Status::too_large) return {std::nullopt, error_entry(kInvalidJson), {}};
  std::string_view body(file.bytes);
  // Drops a UTF-8 byte-order mark, three bytes long, so that parsing starts at the JSON text.
  if (util::starts_with(body, "\xEF\xBB\xBF")) body.remove_prefix(3);
  auto j = util::parse_json_limited(body);
  if (!j || !j->is_object()) return {std::nullopt, error_entry(kInvalidJson), {}};
  return {std::move(j), Json(), {}};
}

// The settings file's folder cannot be searched: the file is unreadable, not missing.
std::optional<std::string> lookup_error(const std::error_code& ec) {
  // These two codes only say that nothing is there, which is normal before the first save. Any
  // other code, such as permission denied, is reported.
  if (!ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return std::nullopt;
  return ec.message();
}

Json section(const Json& top, const char* name) {
  auto it = top.find(name);
  return (it != top.end() && it->is_object()) ? *it : Json::object();
}

bool enabled_flag(const Json& sec) {
  auto it = sec.find("enabled");
  return it != sec.end() && coerce_bool(*it, false);
}

// The section with its password in plain text (an unreadable token gives "").
Json with_plain_password(Json sec, const MachineIdentity& id) {
  // Works on its own copy of the section, so the caller's object keeps the protected token.
  auto it = sec.find("password");
  if (it != sec.end() && is_protected(*it)) *it = unprotect_password(*it, id);
  return sec;
}

std::string normalized_mode(const std::string& given, const Json& prev) {
  std::string mode = util::trim(given);
  // Only a blank argument falls back to the stored mode. " Kaydeden " becomes "kaydeden", while an
  // unknown word gives "sube" whatever the file holds.
  if (mode.empty()) {
    auto it = prev.find("bekleme_filter_mode");
    if (it != prev.end() && it->is_string()) mode = it->get<std::string>();
  }
  mode = util::to_lower(util::trim(mode));
  return (mode == "sube" || mode == "kaydeden") ? mode : "sube";
}

Json merged_section(const Json& prev_top, const char* name, const std::optional<Json>& given, bool enabled,
                    const MachineIdentity& id) {
  Json sec = section(prev_top, name);
  // Overwrites key by key: with host and port stored and only port given, host survives. A value
  // that is not an object changes nothing.
  if (given && given->is_object())
    for (const auto& [key, value] : given->items()) sec[key] = value;
  // Set after the merge, so the argument wins over an "enabled" key among the given ones.
  sec["enabled"] = enabled;
  if (std::string(name) != "invoice") {
    auto pw = sec.find("password");
    // An empty password stays an empty text and is not turned into a token.
    if (pw != sec.end() && pw->is_string() && !pw->get<std::string>().empty())
      *pw = protect_password(pw->get<std::string>(), id);
  }
  return sec;
}

}  // namespace

bool DbSettingsFile::exists() const {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

bool DbSettingsFile::is_temp_bundle() const { return is_temp_bundle_path(path); }

std::string DbSettingsFile::bekleme_source() const {
  if (firebird_enabled && firebird) return "firebird";
  if (sql_enabled && sql) return "sql";
  // Reached when neither enabled section exists. An error entry has no "bekleme_source" key, so a
  // damaged file ends in the empty result.
  if (raw && raw->is_object()) {
    auto it = raw->find("bekleme_source");
    if (it != raw->end() && it->is_string()) {
      std::string s = util::to_lower(util::trim(it->get<std::string>()));
      if (s == "firebird" || s == "sql") return s;
    }
  }
  return {};
}

std::optional<SqlSettings> DbSettingsFile::sql_for_erp() const {
  if (sql && (!util::trim(sql->server).empty() || !util::trim(sql->database).empty())) return sql;
  return std::nullopt;
}

std::string DbSettingsFile::summary() const {
  std::string src = bekleme_source();
  auto onoff = [](bool b) { return std::string(b ? "açık" : "kapalı"); };
  return "Bekleme: " + (src.empty() ? std::string("tanımsız") : src) + "  |  Firebird: " +
         onoff(firebird_enabled) + "  |  SQL bekleme: " + onoff(sql_enabled) +
         "  |  ERP SQL: " + (sql_for_erp() ? "var" : "yok") +
         "  |  Fatura: " + (invoice_enabled ? "açık" : "kapalı (sonra)");
}

DbSettingsFile read_db_settings_file(const fs::path& path, const ConfigEnv& env) {
  DbSettingsFile f;
  f.path = path;
  std::error_code ec;
  bool regular = fs::is_regular_file(path, ec);
  // Must come before the test of `regular`, which is also false when the folder cannot be
  // searched; the file would then pass for a missing one.
  if (auto why = lookup_error(ec)) {
    f.raw = error_entry(*why);
    f.read_error = why;
    return f;
  }
  // For a missing file `raw` and all sections stay absent, so apply_db_settings changes nothing.
  if (!regular) return f;
  ReadResult r = read_object(path);
  if (!r.object) {
    f.raw = r.error;
    f.read_error = r.read_error;
    return f;
  }
  const Json& top = *r.object;
  Json fb = section(top, "firebird"), sql = section(top, "sql"), inv = section(top, "invoice");
  f.firebird_enabled = enabled_flag(fb);
  f.sql_enabled = enabled_flag(sql);
  f.invoice_enabled = enabled_flag(inv);
  // An empty or missing section leaves the optional absent, which bekleme_source and
  // apply_db_settings take as nothing to use, even with the flag on.
  if (!fb.empty()) f.firebird = firebird_from_json(with_plain_password(fb, env.machine));
  if (!sql.empty()) f.sql = sql_from_json(with_plain_password(sql, env.machine));
  // Unlike the other two, this is set even without an "invoice" section and then holds the
  // defaults.
  f.invoice = invoice_from_json(inv);
  f.raw = top;
  return f;
}

DbSettingsFile load_db_settings_file(const ConfigEnv& env) {
  return read_db_settings_file(resolve_db_settings_path(env), env);
}

void apply_db_settings(AppConfig& cfg, const DbSettingsFile& dbf) {
  if (dbf.firebird_enabled && dbf.firebird) cfg.firebird = *dbf.firebird;
  // A section with a server or database is taken even when SQL is disabled. The second branch is
  // left with an enabled section where both are blank.
  if (auto erp = dbf.sql_for_erp())
    cfg.sql = *erp;
  else if (dbf.sql_enabled && dbf.sql)
    cfg.sql = *dbf.sql;
  if (dbf.invoice) cfg.invoice = *dbf.invoice;
}

std::pair<AppConfig, DbSettingsFile> load_app_config(const ConfigEnv& env) {
  AppConfig cfg = load_config(env);
  DbSettingsFile dbf = load_db_settings_file(env);
  apply_db_settings(cfg, dbf);
  return {std::move(cfg), std::move(dbf)};
}

fs::path save_db_settings(const DbSettingsSave& args, const ConfigEnv& env) {
  fs::path target = args.path ? *args.path : resolve_db_settings_path(env);
  Json prev = Json::object();
  std::error_code ec;
  bool regular = fs::is_regular_file(target, ec);
  // Keys the caller did not pass are kept from the stored file: never save over one that cannot be read.
  std::optional<std::string> why = lookup_error(ec);
  if (regular && !why) {
    ReadResult r = read_object(target);
    if (r.object) prev = std::move(*r.object);
    why = r.read_error;
  }
  // Thrown before anything is written, so the stored file is untouched.
  if (why) throw RuntimeError("Ayar dosyası okunamadı, kaydedilmedi: " + target.string() + "\n" + *why);

  std::string source = util::to_lower(util::trim(args.bekleme_source));
  Json out = Json::object();
  // Trimmed and lower-cased but not checked against the known sources; a blank one becomes "sql".
  out["bekleme_source"] = source.empty() ? "sql" : source;
  out["bekleme_filter_mode"] = normalized_mode(args.bekleme_filter_mode, prev);
  out["firebird"] = merged_section(prev, "firebird", args.firebird, args.firebird_enabled, env.machine);
  out["sql"] = merged_section(prev, "sql", args.sql, args.sql_enabled, env.machine);
  out["invoice"] = merged_section(prev, "invoice", args.invoice, args.invoice_enabled, env.machine);
  // Prepares the folder only for a file directly inside it, not for a path elsewhere. The
  // emptiness test matters because a bare file name has an empty parent, which would equal an
  // empty app folder.
  if (!env.app_folder().empty() && target.parent_path() == env.app_folder()) util::make_private_folder(env.app_folder());
  util::atomic_write(target, util::dump_json(out), util::DirectFallback::when_no_temp_file);
  return target;
}

}  // namespace qorvel::config

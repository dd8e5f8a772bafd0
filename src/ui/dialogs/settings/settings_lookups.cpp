/*
 * Builds database clients from the current form and prepares the lists and messages shown around
 * them. Each client function first picks the source, converts the form with payload_firebird or
 * payload_sql, and throws RuntimeError if a required connection field is blank, before any client
 * is made. The list helpers merge the names found with the value already in the field, and
 * start_row then finds that value in the finished list. Nothing here keeps state between calls.
 */
#include "ui/dialogs/settings/settings_lookups.h"

#include "db/bekleme_clients.h"
#include "db/erp_factory.h"
#include "db/fb_loader.h"
#include "db/sqlserver.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

bool blank(const std::string& s) { return util::trim(s).empty(); }

// Any mode other than "kaydeden" falls back to "sube", the same rule settings_payload applies.
std::string filter_mode(const SettingsForm& form) {
  return form.filter_mode == "kaydeden" ? "kaydeden" : "sube";
}

void require_sql(const config::SqlSettings& sql) {
  if (blank(sql.server) || blank(sql.database)) throw RuntimeError("SQL sunucu / veritabanı boş.");
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  for (const auto& n : names)
    if (n == name) return true;
  return false;
}

}  // namespace

std::unique_ptr<db::BeklemeClient> form_bekleme_client(const SettingsForm& form) {
  // Firebird is tested first, so it wins if both flags are set, as in a save.
  if (form.fb_on) {
    const config::FirebirdSettings fb = payload_firebird(form);
    if (blank(fb.database))
      throw RuntimeError("Firebird database dosyası boş. «📂 Seç» ile .fdb seçin.");
    return db::make_firebird_bekleme_client(fb, filter_mode(form));
  }
  if (form.sql_on) {
    const config::SqlSettings sql = payload_sql(form);
    require_sql(sql);
    config::AppConfig cfg;
    const std::string app = util::trim(form.source_app);
    // Only source_app is carried over from the form's invoice fields; the rest of the
    // configuration keeps its defaults. A blank text gets the same default that a save would
    // write.
    cfg.invoice.source_app = app.empty() ? "whizlisatis8" : app;
    return db::make_sql_bekleme_client(sql, cfg, filter_mode(form));
  }
  throw RuntimeError(
      "Şube / kaydeden listesi için «Firebird bağlantısı açık» veya «SQL bağlantısı açık» işaretleyin.");
}

std::unique_ptr<db::ErpClient> form_erp_client(const SettingsForm& form) {
  // The form supplies only the connection; its invoice and ERP code fields do not reach this
  // client.
  const config::AppConfig defaults;
  if (form.fb_on) {
    const config::FirebirdSettings fb = payload_firebird(form);
    if (blank(fb.database)) throw RuntimeError("Firebird database dosyası boş.");
    return db::make_firebird_erp_client(fb, defaults);
  }
  // Also reached when neither box is checked, where form_bekleme_client throws instead.
  const config::SqlSettings sql = payload_sql(form);
  require_sql(sql);
  return db::make_sql_erp_client(sql, defaults);
}

std::string error_kind(const std::exception& e) {
  // The pointer form of dynamic_cast gives null on a mismatch, so an exception of another type
  // drops through to the general word.
  if (dynamic_cast<const RuntimeError*>(&e)) return "bağlantı / ayar hatası";
  if (dynamic_cast<const ValueError*>(&e)) return "değer hatası";
  return "hata";
}

std::vector<std::string> server_choices(const std::vector<std::string>& found, const std::string& current) {
  const std::string cur = util::trim(current);
  std::vector<std::string> out;
  bool listed = false;
  // Compared under case folding, so with "srv1" in the field and "SRV1" found, the list holds only
  // the found spelling.
  for (const auto& f : found) listed = listed || util::casefold_equal(f, cur);
  if (!cur.empty() && !listed) out.push_back(cur);
  out.insert(out.end(), found.begin(), found.end());
  return out;
}

std::vector<std::string> wolvox_first(const std::vector<std::string>& names) {
  std::vector<std::string> wolvox, others;
  for (const auto& n : names)
    (util::to_lower(n).find("wolvox") != std::string::npos ? wolvox : others).push_back(n);
  wolvox.insert(wolvox.end(), others.begin(), others.end());
  return wolvox;
}

std::vector<std::string> choices_with_current(const std::string& first, const std::vector<std::string>& names,
                                              const std::string& current) {
  std::vector<std::string> out{first};
  const std::string cur = util::trim(current);
  // The comparison is exact, unlike in server_choices, so a current value that differs only in
  // case gets an entry of its own.
  if (!cur.empty() && !contains(names, cur)) out.push_back(cur);
  out.insert(out.end(), names.begin(), names.end());
  return out;
}

std::string firebird_test_text(const config::FirebirdSettings& fb, bool ok, const std::string& message) {
  std::string text = "Host: " + fb.host + ":" + std::to_string(fb.port) + "\nDatabase: " + fb.database +
                     "\n\n" + message;
  const std::string lower = util::to_lower(message);
  // Searched in the lowered copy so that "DLL" matches too; the text shown keeps the message as it
  // came.
  if (!ok && (lower.find("fbclient") != std::string::npos || lower.find("dynlib") != std::string::npos ||
              lower.find("dll") != std::string::npos))
    text += std::string("\n\n") + db::kFbClientTip;
  return text;
}

std::string sql_test_text(const std::string& message, bool firebird_source) {
  if (!firebird_source) return message;
  return message + "\n\n(Bekleme Firebird; bu test ERP/SQL bağlantısı içindir.)";
}

int start_row(const std::vector<std::string>& entries, const std::string& current) {
  const std::string want = util::trim(current);
  if (want.empty()) return 0;
  // The exact pass runs to the end before case is ignored, so for "ANA" the entries "ana", "ANA"
  // give row 1, not 0.
  for (size_t i = 0; i < entries.size(); ++i)
    if (util::trim(entries[i]) == want) return static_cast<int>(i);
  for (size_t i = 0; i < entries.size(); ++i)
    if (util::casefold_equal(util::trim(entries[i]), want)) return static_cast<int>(i);
  // Also the answer for an empty list, so 0 does not prove that a row exists.
  return 0;
}

}  // namespace qorvel::ui

#include "config/admin_change.h"

#include "config/store.h"
#include "util/text.h"

namespace qorvel::config {

std::optional<std::string> new_password_error(const std::string& first, const std::string& second) {
  if (util::trim(first).empty()) return std::string("Şifre boş olamaz.");
  if (first != second) return std::string("Şifreler eşleşmiyor.");
  return std::nullopt;
}

AdminSettings store_admin_password(const std::string& password, const ConfigEnv& env) {
  // Afresh: another window may have changed the store since this one loaded it.
  AppConfig stored = load_config(env);
  stored.admin_set_password(password);
  save_config(stored, env);
  return stored.admin;
}

}  // namespace qorvel::config

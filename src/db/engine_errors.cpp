#include "db/engine_errors.h"

#include <cerrno>
#include <cstring>

namespace qorvel::db {

namespace {

bool has(std::string_view text, std::string_view sign) {
  return text.find(sign) != std::string_view::npos;
}

// The client could not read one of its own files: nothing about the store.
std::optional<EngineCause> configuration_cause(std::string_view text) {
  for (std::string_view file : {"plugins.conf", "firebird.conf", "databases.conf", "fbintl.conf"}) {
    if (!has(text, file)) continue;
    const std::string name(file);
    return EngineCause{"Firebird yapılandırma hatası (" + name + ")",
                       "Firebird istemcisi kendi yapılandırma dosyasını (" + name +
                           ") okuyamadı; mağaza dosyası açılmadı. Firebird kurulumunu denetleyin:"};
  }
  return std::nullopt;
}

// The embedded engine keeps its lock files in one folder (FIREBIRD_LOCK, else
// /tmp/firebird); it tests that folder with access() before it opens a file.
std::optional<EngineCause> lock_folder_cause(std::string_view text) {
  if (!has(text, "operating system directive access failed") && !has(text, "lock files directory"))
    return std::nullopt;
  return EngineCause{
      "Firebird kilit klasörü hatası",
      "Firebird kilit klasörü kullanılamıyor; mağaza dosyası açılmadı. Klasörün bu kullanıcı "
      "için yazılabilir olduğundan emin olun ya da FIREBIRD_LOCK ortam değişkenine yazılabilir "
      "bir klasör verin:"};
}

// The store's file, the login and the server, as the clerk can check them.
std::optional<EngineCause> connection_cause(std::string_view text) {
  // The system's own words for a missing file follow the locale the engine
  // spoke in: the English ones, or the user's (Turkish on a store machine).
  const bool missing = has(text, "No such file or directory") || has(text, std::strerror(ENOENT));
  if (has(text, "I/O error during \"open\"") && missing)
    return EngineCause{"Mağaza dosyası bulunamadı",
                       "Mağaza veritabanı dosyası bulunamadı; Ayarlar'daki dosya yolunu denetleyin:"};
  if (has(text, "user name and password are not defined"))
    return EngineCause{"Kullanıcı adı veya parola yanlış",
                       "Veritabanı kullanıcı adı veya parolası kabul edilmedi; Ayarlar'dan denetleyin:"};
  if (has(text, "Unable to complete network request to host"))
    return EngineCause{"Sunucuya ulaşılamadı",
                       "Veritabanı sunucusuna ulaşılamadı; sunucu adını, bağlantı noktasını ve ağı denetleyin:"};
  return std::nullopt;
}

}  // namespace

std::optional<EngineCause> engine_error_cause(std::string_view engine_text) {
  using Rule = std::optional<EngineCause> (*)(std::string_view);
  for (Rule rule : {configuration_cause, lock_folder_cause, connection_cause})
    if (auto known = rule(engine_text)) return known;
  return std::nullopt;
}

}  // namespace qorvel::db

/*
 * Keeps one settings file in a per-user folder and protects passwords with a key derived from the
 * machine and user names. load_config reads the file, turns protected passwords into plain text
 * and builds an AppConfig; save_config writes back only the admin part. protect_password and
 * unprotect_password both get their key from store_cipher, so they must be given the same
 * identity.
 */
#include "config/store.h"

#include "platform/platform.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/json_file.h"

namespace qorvel::config {

namespace {

constexpr const char* kEncKey = "__enc__";

fs::path app_folder(const ConfigEnv& env) {
  return (env.app_data.empty() ? platform::home_dir() : env.app_data) / "Qorvel";
}

fs::path store_folder(const ConfigEnv& env) { return app_folder(env) / ".qorvel"; }

// Replaces protected passwords of the connection sections by their plain text.
void unprotect_sections(Json& j, const MachineIdentity& id) {
  for (const char* name : {"firebird", "sql"}) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_object()) continue;
    auto pw = it->find("password");
    if (pw != it->end() && is_protected(*pw)) *pw = unprotect_password(*pw, id);
  }
}

}  // namespace

fs::path config_dir(const ConfigEnv& env) {
  fs::path dir = store_folder(env);
  try {
    util::make_private_folder(app_folder(env));
    util::make_private_folder(dir);
  } catch (const RuntimeError&) {
    // The save that follows reports the folder's problem to its caller.
  }
  return dir;
}

fs::path config_path(const ConfigEnv& env) { return config_dir(env) / "settings.dat"; }

AppConfig load_config(const ConfigEnv& env) {
  // Goes through store_folder, since config_path would create the folders. A missing, unreadable
  // or malformed file yields the default AppConfig.
  fs::path path = store_folder(env) / "settings.dat";
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return AppConfig{};
  auto text = util::read_file(path, util::kSettingsFileLimit);
  if (!text) return AppConfig{};
  auto j = util::parse_json_limited(*text);
  if (!j || !j->is_object()) return AppConfig{};
  unprotect_sections(*j, env.machine);
  return AppConfig::from_dict(*j);
}

void save_config(const AppConfig& cfg, const ConfigEnv& env) {
  Json out = Json::object();
  out["admin"] = cfg.to_dict()["admin"];
  std::string text = util::dump_json(out);
  if (!text.empty() && text.back() == '\n') text.pop_back();  // the store has no final newline
  util::atomic_write(config_path(env), text, util::DirectFallback::when_no_temp_file);
}

Fernet store_cipher(const MachineIdentity& id) {
  // The order and the "|" separators are part of the key: changing them, or renaming the computer
  // or user, leaves stored passwords unreadable.
  std::string ident = id.network_name + "|" + id.computer_name + "|" + id.user_name;
  return Fernet::from_raw_key(sha256(ident));
}

Json protect_password(const std::string& plain, const MachineIdentity& id) {
  Json j = Json::object();
  j[kEncKey] = store_cipher(id).encrypt(plain);
  return j;
}

bool is_protected(const Json& v) { return v.is_object() && v.contains(kEncKey); }

// Plain text is passed through as it is. A token that does not decrypt gives an empty string,
// which looks the same as an empty password.
std::string unprotect_password(const Json& v, const MachineIdentity& id) {
  if (v.is_string()) return v.get<std::string>();
  if (!is_protected(v) || !v[kEncKey].is_string()) return {};
  auto plain = store_cipher(id).decrypt(v[kEncKey].get<std::string>());
  return plain.value_or(std::string());
}

}  // namespace qorvel::config

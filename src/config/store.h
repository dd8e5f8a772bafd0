#pragma once
// The protected per-user store ".qorvel/settings.dat" and the cipher that
// protects passwords in it and in the settings file.
#include <filesystem>
#include <optional>
#include <string>

#include "config/app_config.h"
#include "config/config_env.h"
#include "config/fernet.h"

namespace qorvel::config {

namespace fs = std::filesystem;

// The store folder; created with its parents and made private on every call.
fs::path config_dir(const ConfigEnv& env = ConfigEnv::system());
fs::path config_path(const ConfigEnv& env = ConfigEnv::system());

// The store's content, or all defaults when it is missing or damaged (a damaged
// store is left as it is until the next save).
AppConfig load_config(const ConfigEnv& env = ConfigEnv::system());
// Writes only the administrator section. Throws RuntimeError when even the
// direct write fails.
void save_config(const AppConfig& cfg, const ConfigEnv& env = ConfigEnv::system());

// The store cipher, keyed by the machine and user identity.
Fernet store_cipher(const MachineIdentity& id);
// Protected form of a password: {"__enc__": token}.
Json protect_password(const std::string& plain, const MachineIdentity& id);
// True for an object holding "__enc__".
bool is_protected(const Json& v);
// Plain text of a stored password: a text stays, a protected object is
// decrypted (empty when it does not verify), anything else is empty.
std::string unprotect_password(const Json& v, const MachineIdentity& id);

}  // namespace qorvel::config

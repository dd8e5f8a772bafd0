#pragma once
// The rules of an administrator password change, kept apart from its window.
#include <optional>
#include <string>

#include "config/app_config.h"
#include "config/config_env.h"

namespace qorvel::config {

// Why the two entries cannot become the new password ("Şifre boş olamaz.",
// "Şifreler eşleşmiyor."); absent when they can.
std::optional<std::string> new_password_error(const std::string& first, const std::string& second);

// Reads the protected store afresh, sets `password` as entered (blanks
// included), writes the store and returns the new administrator section.
// Throws RuntimeError when the store cannot be written.
AdminSettings store_admin_password(const std::string& password, const ConfigEnv& env);

}  // namespace qorvel::config

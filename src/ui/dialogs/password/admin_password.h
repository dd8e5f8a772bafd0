#pragma once
// The administrator password guard of every destructive action, and its
// change. Callers go through these functions only; the windows themselves are
// the Prompter's business.
#include <QString>

#include "config/config_env.h"

class QWidget;

namespace qorvel::config {
struct AppConfig;
}

namespace qorvel::ui {

class Prompter;

// True when the user typed the right administrator password; false when the
// prompt was cancelled or closed. Wrong entries are asked again without limit.
bool ask_admin_password(QWidget* parent, Prompter& prompter, const config::AppConfig& cfg,
                        const QString& title = QStringLiteral("Yönetici şifresi"));

// Asks the current password ("Mevcut şifre"), then a new one twice; stores it
// in the protected store of `env` (read afresh) and hands the new
// administrator section to `cfg`. True when a new password was stored.
bool change_admin_password(QWidget* parent, Prompter& prompter, config::AppConfig& cfg,
                           const config::ConfigEnv& env = config::ConfigEnv::system());

}  // namespace qorvel::ui

/*
 * Checks and changes the administrator password through the Prompter, supplying the callbacks that
 * judge or store an entry. A change goes through ask_admin_password first, so no new password is
 * taken until the current one has been verified.
 */
#include "ui/dialogs/password/admin_password.h"

#include "config/admin_change.h"
#include "config/app_config.h"
#include "ui/prompt/prompter.h"

namespace qorvel::ui {

bool ask_admin_password(QWidget* parent, Prompter& prompter, const config::AppConfig& cfg,
                        const QString& title) {
  return prompter.ask_password(parent, title, [&cfg](const QString& entered) {
    return cfg.admin_verify(entered.toStdString());
  });
}

bool change_admin_password(QWidget* parent, Prompter& prompter, config::AppConfig& cfg,
                           const config::ConfigEnv& env) {
  if (!ask_admin_password(parent, prompter, cfg, QStringLiteral("Mevcut şifre"))) return false;
  // Gives back the message to show, or nothing once the password is stored.
  const auto save = [&](const QString& first, const QString& second) -> std::optional<QString> {
    const std::string entry = first.toStdString();
    if (const auto refusal = config::new_password_error(entry, second.toStdString()))
      return QString::fromStdString(*refusal);
    try {
      // cfg.admin is assigned only after the store call has returned, so a throw leaves the old
      // section in place and becomes a message in the window.
      cfg.admin = config::store_admin_password(entry, env);
    } catch (const std::exception& e) {
      return QStringLiteral("Şifre kaydedilemedi: %1").arg(QString::fromUtf8(e.what()));
    }
    return std::nullopt;
  };
  if (!prompter.ask_new_password(parent, save)) return false;
  prompter.info(parent, QStringLiteral("Yönetici"), QStringLiteral("Yönetici şifresi güncellendi."));
  return true;
}

}  // namespace qorvel::ui

#include "ui/dialogs/password/admin_password.h"

#include "config/app_config.h"
#include "ui/prompt/prompter.h"

namespace qorvel::ui {

bool ask_admin_password(QWidget* parent, Prompter& prompter, const config::AppConfig& cfg,
                        const QString& title) {
  return prompter.ask_password(parent, title, [&cfg](const QString& entered) {
    return cfg.admin_verify(entered.toStdString());
  });
}

}  // namespace qorvel::ui

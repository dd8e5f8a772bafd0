#pragma once
// The administrator password guard of every destructive action. Callers go
// through this function only; how the prompt looks is the Prompter's business.
#include <QString>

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

}  // namespace qorvel::ui

// The settings window and "DB kontrol" of the main window: both read the
// settings file afresh; the window hands its saved settings back here.
#include "db/probe.h"
#include "ui/dialogs/settings/settings_dialog.h"
#include "ui/main/app.h"
#include "ui/prompt/prompter.h"
#include "ui/theme/busy_cursor.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

db::DbProbeResult run_probe(const AppDeps& deps) {
  db::ProbeContext ctx;
  ctx.env = deps.env;
  ctx.make_client = deps.bekleme_client;
  return db::probe_database(ctx);
}

}  // namespace

void QorvelApp::_open_settings() {
  if (auto* open = findChild<SettingsDialog*>()) {
    open->raise();
    open->activateWindow();
    return;
  }
  SettingsDeps sd;
  sd.env = deps_.env;
  sd.prompter = prompter_;
  sd.probe = [this] { return run_probe(deps_); };
  auto* dialog = new SettingsDialog(
      theme_, std::move(sd),
      [this](config::AppConfig cfg, config::DbSettingsFile dbf) { _on_settings_changed(std::move(cfg), std::move(dbf)); },
      this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();  // returns at once; the window is modal over the program
}

void QorvelApp::_probe_db() {
  _reload_db_config();
  db::DbProbeResult result;
  {
    BusyCursor busy;
    result = run_probe(deps_);
  }
  if (!result.ok) {
    _set_status(QStringLiteral("DB kontrol başarısız"), Tone::error);
    prompter_->error(this, QStringLiteral("DB kontrol"), qs(result.as_text()));
    return;
  }
  _set_status(QStringLiteral("DB OK · %1 kayıt · %2")
                  .arg(result.record_count.value_or(0))
                  .arg(qs(dbf_.bekleme_source())),
              Tone::success);
  prompter_->info(this, QStringLiteral("DB kontrol"), qs(result.as_text()));
  if (!demo_mode_) _refresh_list();
}

}  // namespace qorvel::ui

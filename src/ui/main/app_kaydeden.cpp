// The list's helpers that live beside the shell: check columns, the detail
// pane controller, and the recorder filter command and prompt.
#include <exception>

#include "db/bekleme.h"
#include "db/bekleme_filter.h"
#include "ui/main/app.h"
#include "ui/main/main_keys.h"
#include "ui/main/check_column.h"
#include "ui/main/detail_controller.h"
#include "ui/main/detail_pane.h"
#include "ui/dialogs/kaydeden_filter_dialog.h"
#include "ui/prompt/prompter.h"

namespace qorvel::ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Has to run before the first list load: _fill_tree reaches checks_ and detail_ctl_ without
// testing them for null.
void QorvelApp::install_list_controllers() {
  checks_ = new CheckColumn(tree_);
  detail_ctl_ = new DetailController(*this, *detail_);
  new MainKeys(this, tree_, search_, detail_->product_tree, commands_);
  commands_.set(CommandId::change_kaydeden_filter, [this] { _change_kaydeden_filter(); });
  if (!kaydeden_prompt_) {
    kaydeden_prompt_ = [this](const std::vector<std::string>& choices, const std::string& current) {
      return ask_kaydeden_filter(this, theme_, *prompter_, choices, current);
    };
  }
}

void QorvelApp::_toggle_select_all() { checks_->toggle_all(); }

void QorvelApp::_change_kaydeden_filter() {
  // The filter mode is judged by the file as it is now, not as it was at the last load.
  _reload_db_config();
  if (db::active_filter_mode(dbf_) != "kaydeden") {
    prompter_->info(this, QStringLiteral("Kaydeden filtresi"),
                    QStringLiteral("Liste «Kaydeden bazlı» modda değil.\n"
                                   "Sistem → Ayarlar → Bekleme filtresi modu = Kaydeden bazlı yapın."));
    return;
  }
  std::vector<std::string> choices;
  try {
    choices = db::list_kaydeden_choices(cfg_, dbf_);
  } catch (const std::exception& e) {
    prompter_->error(this, QStringLiteral("Kaydeden"),
                     QStringLiteral("Kaydeden listesi alınamadı:\n") + qs(e.what()));
    return;
  }
  const std::optional<std::string> answer = kaydeden_prompt_(choices, db::active_kaydeden_filter(dbf_));
  // An absent answer leaves everything unchanged. An empty one goes on to be saved here, whereas
  // _ensure_bekleme_filter turns a blank answer down.
  if (!answer) return;
  try {
    db::save_kaydeden_filter_text(*answer, deps_.env);
  } catch (const std::exception& e) {
    prompter_->error(this, QStringLiteral("Kaydeden"), QStringLiteral("Kaydedilemedi:\n") + qs(e.what()));
    return;
  }
  // The answer went to the settings file, not into dbf_, so it is read back.
  _reload_db_config();
  // Must come before _refresh_list, which in demo mode would only show the demo rows again and
  // never query with the new filter.
  _enter_demo(false);
  _refresh_list();
}

}  // namespace qorvel::ui

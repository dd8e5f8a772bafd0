/*
 * Registers the handler that opens the end-of-day window. On each run it copies the main window's
 * settings, wraps database access, file opening and printing in the GunSonuDeps callbacks, and
 * then runs the dialog modally.
 */
#include "ui/dialogs/gunsonu/gunsonu_opener.h"

#include <QDesktopServices>
#include <QUrl>

#include "db/erp_factory.h"
#include "ui/dialogs/gunsonu/gunsonu_dialog.h"
#include "ui/dialogs/gunsonu/gunsonu_print.h"
#include "ui/main/app.h"

namespace qorvel::ui {

void install_gunsonu(QorvelApp& window) {
  window.commands().set(CommandId::open_gunsonu, [&window] {
    // Has to run before cfg() and dbf() are copied below. The callbacks keep those copies, so a
    // settings change made later does not reach a dialog that is already open.
    window._reload_db_config();
    const config::ConfigEnv& env = window.deps().env;
    const archive::RecordFolders folders{env.app_folder(), env.executable_dir};
    const config::AppConfig cfg = window.cfg();
    const config::DbSettingsFile dbf = window.dbf();
    auto make_pending = window.deps().bekleme_client;
    auto make_erp = window.deps().erp_client;
    GunSonuDeps deps;
    deps.build = [cfg, dbf, folders, make_pending, make_erp](const report::GunSonuQuery& q) {
      // A client factory set in the window's deps wins; without one the db factory gets the same
      // settings pair.
      auto pending = make_pending ? make_pending(cfg, dbf) : db::create_bekleme_client(cfg, dbf);
      auto erp = make_erp ? make_erp(cfg, dbf) : db::create_erp_client(cfg, dbf);
      // build_gunsonu receives raw pointers, so both local clients must stay alive until it
      // returns.
      return report::build_gunsonu({pending.get(), erp.get(), folders}, q);
    };
    deps.branches = [cfg, dbf, make_pending] {
      auto pending = make_pending ? make_pending(cfg, dbf) : db::create_bekleme_client(cfg, dbf);
      return pending->list_sube_kodlari();
    };
    deps.open_file = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    deps.print = print_gunsonu_dialog;
    GunSonuDialog dialog(window.theme(), window.prompter(), &window, std::move(deps));
    dialog.exec();
  });
}

}  // namespace qorvel::ui

/*
 * Ties the menu command to the modal window, handing over the main window's settings, folders and
 * client factory at each opening.
 */
#include "ui/dialogs/silinenler/silinenler_opener.h"

#include "ui/dialogs/silinenler/silinenler_dialog.h"
#include "ui/main/app.h"

namespace qorvel::ui {

void install_silinenler(QorvelApp& window) {
  window.commands().set(CommandId::open_silinenler, [&window] {
    // Reloads first so that the dialog copies current settings. The empty last member of deps
    // selects the default ERP.
    window._reload_db_config();
    const config::ConfigEnv& env = window.deps().env;
    SilinenlerDeps deps{env, archive::RecordFolders{env.app_folder(), env.executable_dir},
                        window.deps().bekleme_client, {}};
    open_silinenler(window.theme(), window.prompter(), &window, window.cfg(), window.dbf(),
                    [&window] { window._refresh_list(); }, std::move(deps));
    window._reload_db_config();  // a password changed in there holds from now on
  });
}

}  // namespace qorvel::ui

/*
 * Builds the desktop program in a fixed order and runs its event loop. The application object
 * comes first, then signal handling and translations, then the window with the controller and
 * openers attached to it. The window supplies the transfer side with its stock question and
 * shortage keys through callbacks. The loop's exit code becomes the result.
 */
#include <QApplication>
#include <cstdio>
#include <string_view>

#include "config/release_notes.h"

#include "ui/main/app.h"
#include "ui/main/detail_controller.h"
#include "ui/dialogs/gunsonu/gunsonu_opener.h"
#include "ui/dialogs/silinenler/silinenler_opener.h"
#include "ui/main/qt_translations.h"
#include "ui/main/quit_on_signal.h"
#include "ui/transfer/transfer_controller.h"

namespace qorvel::ui {

namespace {
bool asks_for_version(int argc, char** argv) {
  // Starts at 1 because argv[0] is the program's own name.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--version") return true;
  return false;
}
}  // namespace

int run_app(int argc, char** argv) {
  // Answered before the toolkit starts, so it works without a display.
  if (asks_for_version(argc, argv)) {
    std::printf("%s %s\n", config::product_display_name().c_str(), config::current_version().c_str());
    return 0;
  }
  QApplication app(argc, argv);
  // The menu entry's name: desktops take the window's icon and grouping from it.
  QGuiApplication::setDesktopFileName(QStringLiteral("tr.com.qorvel.Qorvel"));
  quit_on_termination_signals(&app);
  // Ahead of the window, so that texts Qt looks up while building it are already Turkish.
  install_qt_translations(app);
  AppDeps deps;
  deps.start_when_shown = true;
  // Declared after `app` and so destroyed before it: widgets must not outlive the application
  // object.
  QorvelApp window(std::move(deps));
  TransferDeps transfer;
  // Captures by reference hold because `window` stays on this stack frame until the event loop has
  // returned.
  transfer.confirm_stock = [&window](const std::vector<parser::BeklemeProduct>& products,
                                     const std::vector<db::BeklemeRow>& records) {
    return window.detail_controller().confirm_stok_yine_de(products, records);
  };
  transfer.shortage_keys = [&window] { return window.detail_controller().shortage_keys(); };
  transfer.warm_numbers = true;
  new TransferController(window, std::move(transfer));  // owned by the window
  install_silinenler(window);
  install_gunsonu(window);
  window.show();
  return app.exec();
}

}  // namespace qorvel::ui

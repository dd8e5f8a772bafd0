#include <QApplication>

#include "ui/main/app.h"
#include "ui/main/detail_controller.h"
#include "ui/dialogs/gunsonu/gunsonu_opener.h"
#include "ui/dialogs/silinenler/silinenler_opener.h"
#include "ui/main/qt_translations.h"
#include "ui/transfer/transfer_controller.h"

namespace qorvel::ui {

int run_app(int argc, char** argv) {
  QApplication app(argc, argv);
  install_qt_translations(app);
  AppDeps deps;
  deps.start_when_shown = true;
  QorvelApp window(std::move(deps));
  TransferDeps transfer;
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

#include <QApplication>

#include "ui/app.h"
#include "ui/transfer_controller.h"

namespace qorvel::ui {

int run_app(int argc, char** argv) {
  QApplication app(argc, argv);
  QorvelApp window;
  new TransferController(window);  // owned by the window
  window.show();
  return app.exec();
}

}  // namespace qorvel::ui

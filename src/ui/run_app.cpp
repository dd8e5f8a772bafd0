#include <QApplication>

#include "ui/app.h"

namespace qorvel::ui {

int run_app(int argc, char** argv) {
  QApplication app(argc, argv);
  QorvelApp window;
  window.show();
  return app.exec();
}

}  // namespace qorvel::ui

// Placeholder until the main window lands.
#include <QApplication>
namespace qorvel::ui {
int run_app(int argc, char** argv) {
  QApplication app(argc, argv);
  return 0;
}
}  // namespace qorvel::ui

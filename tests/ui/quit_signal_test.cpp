#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>
#include <csignal>

#include "qt_app.h"
#include "ui/main/quit_on_signal.h"

namespace qorvel::ui {
namespace {

// Its own test binary: the handlers stay installed for the rest of the process.
// Without them the signal would end the process, and the test with it.
TEST(QuitOnSignal, TerminationSignalsEndTheEventLoopWithSuccess) {
  test::qt_app();
  QObject owner;
  quit_on_termination_signals(&owner);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    // A guard against a signal that is never noticed, not a measure of speed.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(7); });
    guard.start(60000);
    QTimer::singleShot(0, [sig] { ::raise(sig); });
    EXPECT_EQ(QApplication::exec(), 0) << sig;
  }
}

}  // namespace
}  // namespace qorvel::ui

#include "ui/main/quit_on_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qorvel::ui {

namespace {

// A signal handler can reach nothing but process-wide state: the write end of
// the self-pipe, set once before any handler is installed.
int g_signal_write_fd = -1;

void on_signal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signal_write_fd, &byte, 1);
  errno = saved;
}

}  // namespace

void quit_on_termination_signals(QObject* parent) {
  if (g_signal_write_fd >= 0) return;
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) return;
  g_signal_write_fd = fds[1];
  auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd = fds[0]] {
    char buf[16];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
    // Not quit(): the transfer progress window refuses to close, and that must
    // not keep the program alive; the run in progress still returns first.
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

}  // namespace qorvel::ui

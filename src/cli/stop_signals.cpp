/*
 * Blocks SIGINT and SIGTERM, then collects them on one waiting thread. The constructor must block
 * them before starting that thread, which inherits the mask that sigwait relies on. The atomic
 * flags tell the waiter how to answer a signal.
 */
#include "cli/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "cli/exit_codes.h"

namespace qorvel::cli {

namespace {

sigset_t stop_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

void say(const char* text) {
  // A plain write: the run's own output may be mid-line on another thread.
  const ssize_t n = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)n;
}

}  // namespace

StopSignals::StopSignals() {
  const sigset_t set = stop_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  waiter_ = std::thread([this] { wait(); });
}

StopSignals::~StopSignals() {
  // Set before the signal goes out: otherwise the waiter would take this SIGTERM for a stop
  // request.
  closing_ = true;
  pthread_kill(waiter_.native_handle(), SIGTERM);
  waiter_.join();
}

void StopSignals::wait() {
  const sigset_t set = stop_set();
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    if (closing_) return;
    if (!graceful_) {
      say("\nDurduruldu.\n");
      std::_Exit(kStopped);
    }
    if (!requested_.exchange(true))
      say("\nDurdurma isteği alındı: işlenen kayıt bitince aktarım duracak.\n");
  }
}

}  // namespace qorvel::cli

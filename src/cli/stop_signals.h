#pragma once
// SIGINT and SIGTERM for the whole process. They are blocked in every thread
// (the database engine's threads start later and inherit that) and taken by
// one waiting thread, so the handlers the engine installs at its first attach
// never see them. Until `catch_stops`, a signal ends the program at once with
// code 4; after it, a signal only asks the run to stop between two records.
#include <atomic>
#include <thread>

namespace qorvel::cli {

class StopSignals {
 public:
  // Call before any other thread starts.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  void catch_stops() { graceful_ = true; }
  bool requested() const { return requested_; }

 private:
  void wait();

  std::atomic<bool> graceful_{false};
  std::atomic<bool> requested_{false};
  std::atomic<bool> closing_{false};
  std::thread waiter_;
};

}  // namespace qorvel::cli

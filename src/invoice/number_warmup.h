#pragma once
// The highest invoice numbers of the number templates, read once in the
// background when the program starts: on a store with a long history that
// first read visits every number of a prefix, and the window's commands then
// find it remembered instead of making the first transfer of the day wait.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "db/erp_client.h"

namespace qorvel::invoice {

class NumberWarmup {
 public:
  using ClientMaker = std::function<std::unique_ptr<db::ErpClient>()>;

  // Reads on its own thread and connection; every error is left to the
  // commands, which read again what is not remembered. Where every
  // template's numbers are remembered already (kept from an earlier start),
  // there is nothing to warm: no thread, no connection, completed at once.
  NumberWarmup(const ClientMaker& make_client, std::vector<std::string> templates);
  // Stops the read at its next statement and waits only for that: closing
  // the window never waits for the whole read, and the engine is left unused.
  ~NumberWarmup();
  NumberWarmup(const NumberWarmup&) = delete;
  NumberWarmup& operator=(const NumberWarmup&) = delete;

  // True once the thread has let go of its connection, read to the end or not.
  bool finished() const { return finished_.load(); }
  // Returns once finished.
  void wait() const { finished_.wait(false); }
  // True when the read ran to the end.
  bool completed() const { return completed_.load(); }

 private:
  void run(const std::stop_token& stop, db::ErpClient& client, const std::vector<std::string>& templates);

  std::atomic<bool> finished_{false};
  std::atomic<bool> completed_{false};
  std::jthread thread_;  // last: its stop and join come before the flags go
};

}  // namespace qorvel::invoice

#pragma once
// A test's child process: started with its arguments and extra environment,
// its standard output collected until it ends.
#include <string>
#include <utility>
#include <vector>

namespace qorvel::transfer::testing {

struct ChildExit {
  bool killed = false;  // ended by SIGKILL
  int code = -1;        // exit code when it exited
  std::string out;      // what it printed
};

class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads its output to the end and waits for it.
  ChildExit finish();
  // Reads its output until it holds `text` (true) or ends (false); what was
  // read stays part of what finish() returns.
  bool read_until(const std::string& text);
  // Sends it a signal.
  void signal(int sig) const;

 private:
  int pid_ = -1;
  int out_ = -1;
  std::string read_;
};

}  // namespace qorvel::transfer::testing

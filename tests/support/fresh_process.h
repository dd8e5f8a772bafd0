#pragma once
// Runs one test of this test program in a new process, for what the Firebird
// client does only once per process (load, first attach, reading its own
// configuration). The child's output joins the parent's.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace qorvel::testing {

// The child's exit status (0: its test passed), or -1 when it did not end normally.
inline int run_test_in_fresh_process(const std::string& test_name,
                                     const std::vector<std::pair<std::string, std::string>>& env) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    const std::string filter = "--gtest_filter=" + test_name;
    ::execl("/proc/self/exe", "fresh", filter.c_str(), "--gtest_brief=1", nullptr);
    ::_exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace qorvel::testing

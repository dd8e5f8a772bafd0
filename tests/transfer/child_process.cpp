/*
 * Starts a program with a pipe on its standard output and collects what it prints. The constructor
 * forks and execs, read_until takes output while the child runs, and finish drains the rest and
 * reaps it. A pid_ above zero means a child not yet reaped; finish resets it, so the destructor
 * never signals a reused process id.
 */
#include "child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace qorvel::transfer::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& args,
                           const std::vector<std::pair<std::string, std::string>>& env) {
  // Everything the child needs is made before the fork: the parent may have
  // engine threads running, and only exec-safe calls follow it.
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    // The comparison includes the equals sign, so overriding A leaves AB=1 in place.
    for (const auto& [name, value] : env)
      replaced = replaced || std::strncmp(*e, (name + "=").c_str(), name.size() + 1) == 0;
    if (!replaced) vars.emplace_back(*e);
  }
  for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
  std::vector<std::string> argv_text = args;
  std::vector<char*> argv, envp;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Pointers are taken only once vars is complete, since a growing vector moves its strings.
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  out_ = fds[0];
  // A throwing constructor runs no destructor, so the read end is closed here.
  if (pid_ < 0) {
    ::close(out_);
    throw std::runtime_error("fork");
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  finish();
}

bool ChildProcess::read_until(const std::string& text) {
  char buf[256];
  // Searching all of read_ finds text split across two reads.
  while (read_.find(text) == std::string::npos) {
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    read_.append(buf, static_cast<size_t>(n));
  }
  return true;
}

void ChildProcess::signal(int sig) const {
  if (pid_ > 0) ::kill(pid_, sig);
}

ChildExit ChildProcess::finish() {
  ChildExit end;
  if (pid_ <= 0) return end;
  end.out = std::move(read_);
  char buf[256];
  // Drained before waiting: a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = ::read(out_, buf, sizeof buf)) > 0;) end.out.append(buf, static_cast<size_t>(n));
  ::close(out_);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  // Another signal leaves killed false and code at -1.
  end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFEXITED(status)) end.code = WEXITSTATUS(status);
  return end;
}

}  // namespace qorvel::transfer::testing

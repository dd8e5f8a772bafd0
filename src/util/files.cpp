#include "util/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "util/errors.h"

namespace qorvel::util {

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

namespace {

// Writes all bytes to an open descriptor; false on any short write.
bool write_all(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool close() {
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

bool write_direct(const fs::path& path, std::string_view bytes, std::string& error) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!write_all(fd.get(), bytes)) {
    error = std::strerror(errno);
    return false;
  }
  if (!fd.close()) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

std::string random_suffix() {
  std::random_device rd;
  std::ostringstream ss;
  ss << std::hex << rd() << rd();
  return ss.str();
}

}  // namespace

void write_file(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::string error;
  if (!write_direct(path, bytes, error))
    throw RuntimeError("Dosya yazılamadı: " + path.string() + " (" + error + ")");
}

void atomic_write(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  tmp += ".tmp-" + random_suffix();
  {
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    bool ok = fd.get() >= 0 && write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return;
  }
  ::unlink(tmp.c_str());
  std::string error;
  if (!write_direct(path, bytes, error))
    throw RuntimeError("Dosya yazılamadı: " + path.string() + " (" + error + ")");
}

fs::path unique_path(const fs::path& folder, const std::string& stem, const std::string& suffix) {
  fs::path candidate = folder / (stem + suffix);
  std::error_code ec;
  for (int n = 2; fs::exists(candidate, ec); ++n)
    candidate = folder / (stem + "_" + std::to_string(n) + suffix);
  return candidate;
}

}  // namespace qorvel::util

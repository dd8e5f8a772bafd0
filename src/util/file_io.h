#pragma once
// System calls of the file layer, with the test faults of files.h applied.
// Internal to util: callers use files.h.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace qorvel::util::io {

// An open descriptor, closed once.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // False (errno set) when closing reports an error.
  bool close();

 private:
  int fd_;
};

// The system's text for an error number.
std::string error_text(int err);

// Writes every byte at the current position (or at `offset` when not negative);
// false with errno set on any failure.
bool write_all(int fd, std::string_view bytes, off_t offset = -1);
// One read; -1 with errno set on failure.
ssize_t read_some(int fd, char* buf, size_t size);
// Reserves disk space for `size` bytes without changing the file's size.
bool reserve(int fd, size_t size);
// Creates a new empty temporary file (0600) in `folder`; its path goes to `path`.
int create_temp(const std::filesystem::path& folder, std::string& path);
// rename(2); with `no_replace` an existing target gives EEXIST.
bool rename_file(const std::string& from, const std::string& to, bool no_replace);
// Syncs a file's content to disk; false with errno set on failure.
bool sync_file(int fd);
// Syncs a folder's entries to disk.
bool sync_folder(const std::filesystem::path& folder);

// Names of the temporary files this layer creates.
inline constexpr std::string_view kTempPrefix = ".qorvel-tmp-";

}  // namespace qorvel::util::io

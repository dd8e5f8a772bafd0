#pragma once
// An advisory lock on a small file, held by this process until released or
// until the process ends (also when it is killed): the system drops it.
#include <filesystem>
#include <memory>

namespace qorvel::platform {

class FileLock {
 public:
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates the file when missing and locks it without waiting; null when
  // another process (or another lock of this one) holds it. Throws
  // std::runtime_error when the file cannot be opened.
  static std::unique_ptr<FileLock> try_lock(const std::filesystem::path& path);

 private:
  explicit FileLock(int handle) : handle_(handle) {}
  int handle_;
};

}  // namespace qorvel::platform

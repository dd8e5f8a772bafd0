#pragma once
// A real, small file system that the test can fill up: a 64 KiB tmpfs mounted
// on a fresh folder (root only). Tests skip when it cannot be mounted.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace qorvel::testing {

class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& name) {
    dir_ = std::filesystem::temp_directory_path() / ("qorvel_tmpfs_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path& path() const { return dir_; }

  // Takes every free byte with one filler file; true once a write met ENOSPC.
  bool fill() const {
    int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    char block[512] = {};
    bool full = false;
    for (;;) {
      if (::write(fd, block, sizeof block) < 0) {
        full = errno == ENOSPC;
        break;
      }
    }
    ::close(fd);
    return full;
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

}  // namespace qorvel::testing

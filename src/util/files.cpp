/*
 * Reads whole files up to a byte limit. read_file_limited does the work and keeps a missing file,
 * one over the limit and a failed read apart by status; read_file reduces that to content or
 * nothing.
 */
#include "util/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "util/file_io.h"

namespace qorvel::util {

FileRead read_file_limited(const fs::path& path, size_t max_bytes) {
  FileRead r;
  io::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    // r already says missing, its default status, so only other errors need filling in.
    if (errno != ENOENT && errno != ENOTDIR) r = FileRead{FileRead::Status::failed, {}, io::error_text(errno)};
    return r;
  }
  struct stat st {};
  // A regular file over the limit is turned away before any byte is read; one of exactly max_bytes
  // passes.
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > max_bytes)
    return FileRead{FileRead::Status::too_large, {}, {}};
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = io::read_some(fd.get(), buf, sizeof buf);
    if (n < 0) return FileRead{FileRead::Status::failed, {}, io::error_text(errno)};
    if (n == 0) break;
    // Some files report no size (or grow while read): the limit holds anyway.
    if (bytes.size() + static_cast<size_t>(n) > max_bytes) return FileRead{FileRead::Status::too_large, {}, {}};
    bytes.append(buf, static_cast<size_t>(n));
  }
  return FileRead{FileRead::Status::ok, std::move(bytes), {}};
}

std::optional<std::string> read_file(const fs::path& path, size_t max_bytes) {
  FileRead r = read_file_limited(path, max_bytes);
  if (!r.ok()) return std::nullopt;
  return std::move(r.bytes);
}

}  // namespace qorvel::util

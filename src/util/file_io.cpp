/*
 * Wraps the system calls that fill, sync and rename files, and lets tests make them fail on
 * demand. A ScopedFileFault changes one process-wide fault state, which the io functions consult
 * before the real call; a fault in force gives a failure with errno set, as the kernel would.
 * Failures come back as return values, so a caller must save errno before making another system
 * call.
 */
#include "util/file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "util/files.h"

namespace qorvel::util {

namespace {

constexpr size_t kFaultKinds = 5;

struct FaultState {
  // Counts rather than flags, so ending an inner scope leaves an outer scope of the same fault in
  // force.
  std::array<int, kFaultKinds> active{};  // scopes holding each fault
  size_t budget = 0;
};

FaultState& faults() {
  static FaultState state;
  return state;
}

bool active(FileFault f) { return faults().active[static_cast<size_t>(f)] > 0; }

// Bytes the disk-full fault still lets through for a write of `want` bytes.
size_t allowed(size_t want) {
  if (!active(FileFault::disk_full)) return want;
  // Successive writes share the budget: with 10 left, a write of 16 gets 10 through, and the next
  // attempt gets 0, which write_all turns into ENOSPC.
  size_t n = std::min(want, faults().budget);
  faults().budget -= n;
  return n;
}

}  // namespace

ScopedFileFault::ScopedFileFault(FileFault fault, size_t budget) : fault_(fault) {
  ++faults().active[static_cast<size_t>(fault)];
  if (fault == FileFault::disk_full) faults().budget = budget;
}
ScopedFileFault::~ScopedFileFault() { --faults().active[static_cast<size_t>(fault_)]; }

namespace io {

bool Fd::close() {
  if (fd_ < 0) return true;
  int rc = ::close(fd_);
  // Forgotten even when close fails: Linux has released the number by then, and a second close
  // could hit a descriptor opened since.
  fd_ = -1;
  return rc == 0;
}

std::string error_text(int err) { return std::strerror(err); }

bool write_all(int fd, std::string_view bytes, off_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    size_t want = allowed(bytes.size() - done);
    if (want == 0) {
      errno = ENOSPC;
      return false;
    }
    const char* from = bytes.data() + done;
    ssize_t n = offset < 0 ? ::write(fd, from, want) : ::pwrite(fd, from, want, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked, so the loop resumes after those already written.
    done += static_cast<size_t>(n);
  }
  return true;
}

ssize_t read_some(int fd, char* buf, size_t size) {
  if (active(FileFault::read_error)) {
    errno = EIO;
    return -1;
  }
  ssize_t n;
  do n = ::read(fd, buf, size);
  while (n < 0 && errno == EINTR);
  return n;
}

bool reserve(int fd, size_t size) {
  if (active(FileFault::disk_full) && faults().budget < size) {
    errno = ENOSPC;
    return false;
  }
  // fallocate rejects a length of zero.
  if (size == 0) return true;
  int rc;
  do rc = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
  while (rc < 0 && errno == EINTR);
  return rc == 0;
}

int create_temp(const std::filesystem::path& folder, std::string& path) {
  if (active(FileFault::no_temp_file)) {
    errno = EACCES;
    return -1;
  }
  path = (folder / (std::string(kTempPrefix) + "XXXXXX")).string();
  return ::mkostemp(path.data(), O_CLOEXEC);  // O_EXCL and 0600
}

bool rename_file(const std::string& from, const std::string& to, bool no_replace) {
  if (active(FileFault::rename_fails)) {
    errno = EIO;
    return false;
  }
  if (!no_replace) return ::rename(from.c_str(), to.c_str()) == 0;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these two errors are taken to mean that the flag is not supported; others, EEXIST among
  // them, go to the caller.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without no-replace renames: a hard link also never replaces.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

bool sync_file(int fd) {
  if (active(FileFault::sync_fails)) {
    errno = EIO;
    return false;
  }
  int rc;
  do rc = ::fsync(fd);
  while (rc < 0 && errno == EINTR);
  return rc == 0;
}

bool sync_folder(const std::filesystem::path& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return false;
  // Some file systems cannot sync a folder; their renames are as durable as they get.
  return ::fsync(dir.get()) == 0 || errno == EINVAL;
}

}  // namespace io
}  // namespace qorvel::util

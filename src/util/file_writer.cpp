// The one writer of local files (see files.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "util/errors.h"
#include "util/file_io.h"
#include "util/files.h"

namespace qorvel::util {

namespace {

constexpr time_t kStaleTempSeconds = 24 * 60 * 60;

// err arrives by value, so errno is read before unwinding runs the TempFile and Fd destructors,
// whose system calls may change it.
[[noreturn]] void fail(const fs::path& path, int err) {
  throw RuntimeError("Dosya yazılamadı: " + path.string() + " (" + io::error_text(err) + ")");
}

bool is_full_disk(int err) { return err == ENOSPC || err == EDQUOT; }

// Creates the missing folders of `folder`, each 0700; 0 or the error number.
int create_folders(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  // Recurses upward until a folder exists, then makes the missing ones on the way back. With only
  // /a present, /a/b/c creates b, then c.
  if (errno != ENOENT) return errno;
  fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder)
    if (int err = create_folders(parent)) return err;
  // EEXIST means something took the name since the stat, normally another process making the same
  // folder.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

fs::path folder_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

}  // namespace

void remove_stale_temps(const fs::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const time_t cutoff = ::time(nullptr) - kStaleTempSeconds;
  while (const dirent* e = ::readdir(dir)) {
    if (std::string_view(e->d_name).substr(0, io::kTempPrefix.size()) != io::kTempPrefix) continue;
    struct stat st {};
    // The entry itself is examined, not a link's target, so a link or folder with the temporary
    // prefix stays.
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_mtime < cutoff)
      ::unlinkat(::dirfd(dir), e->d_name, 0);
  }
  ::closedir(dir);
}

namespace {

// Removes a temporary file unless it was renamed into place.
class TempFile {
 public:
  // Takes over removal of the file at path; an empty path means nothing is left to remove, which
  // is the state release() sets.
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }
  void release() { path_.clear(); }

 private:
  std::string path_;
};

// A temporary file in `folder` holding `bytes`, synced when asked. Empty
// (errno set) when no temporary file can be created; throws naming `target`
// when it cannot be filled.
std::string write_temp(const fs::path& folder, const fs::path& target, std::string_view bytes, bool sync = true) {
  std::string tmp;
  int raw = io::create_temp(folder, tmp);
  if (raw < 0) return {};
  io::Fd fd(raw);
  TempFile guard(tmp);
  // The order matters: content is written, then synced, then closed, so an error reported as late
  // as the close still throws before any rename, and the guard removes the file.
  if (!io::write_all(fd.get(), bytes) || (sync && !io::sync_file(fd.get())) || !fd.close()) fail(target, errno);
  guard.release();
  return tmp;
}

std::string read_all(int fd) {
  std::string out;
  char buf[65536];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = io::read_some(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

// Writes into the target itself, for a folder that holds no temporary file.
// Never follows a symbolic link; space for the new content is reserved before
// the old content is touched, and the old content is put back when the write
// fails anyway.
void write_in_place(const fs::path& path, std::string_view bytes) {
  int raw = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  bool created = false;
  if (raw < 0 && errno == ENOENT) {
    // O_EXCL makes created true only when this call made the file; the cleanup below unlinks on
    // that condition alone.
    raw = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    created = raw >= 0;
  }
  if (raw < 0) fail(path, errno);
  io::Fd fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail(path, errno);
  if (!S_ISREG(st.st_mode)) fail(path, EINVAL);
  const std::string old = read_all(fd.get());
  // Where space cannot be reserved at all, only content no longer than the old goes ahead, as it
  // does not extend the file.
  if (!io::reserve(fd.get(), bytes.size()) && !(errno == EOPNOTSUPP && bytes.size() <= old.size())) {
    int err = errno;
    if (created) ::unlink(path.c_str());
    fail(path, err);
  }
  // Overwrites from the start, then cuts the rest: 60 new bytes over 100 old ones would otherwise
  // leave 40 old bytes at the end.
  if (!io::write_all(fd.get(), bytes, 0) || ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0 ||
      !io::sync_file(fd.get())) {
    int err = errno;
    if (created) {
      ::unlink(path.c_str());
    } else if (io::write_all(fd.get(), old, 0)) {
      (void)!::ftruncate(fd.get(), static_cast<off_t>(old.size()));
      ::fsync(fd.get());
    }
    fail(path, err);
  }
  // Group and other bits are dropped only on the user's own file: 0644 becomes 0600.
  if (st.st_uid == ::geteuid() && (st.st_mode & 077)) ::fchmod(fd.get(), st.st_mode & 0700);
  if (!fd.close()) fail(path, errno);
}

}  // namespace

void atomic_write(const fs::path& path, std::string_view bytes, DirectFallback fallback, Durability durability) {
  const bool sync = durability == Durability::synced;
  const fs::path folder = folder_of(path);
  if (int err = create_folders(folder)) fail(path, err);
  remove_stale_temps(folder);
  std::string tmp = write_temp(folder, path, bytes, sync);
  if (tmp.empty()) {
    int err = errno;
    // Any creation error except a full disk or quota leads to the direct write, which syncs
    // whatever durability was asked for.
    if (fallback == DirectFallback::when_no_temp_file && !is_full_disk(err)) return write_in_place(path, bytes);
    fail(path, err);
  }
  TempFile guard(tmp);
  if (!io::rename_file(tmp, path.string(), false)) fail(path, errno);
  // The temporary name is gone after the rename, so the guard is disarmed before the folder sync
  // can throw.
  guard.release();
  if (sync && !io::sync_folder(folder)) fail(path, errno);
}

fs::path write_new_file(const fs::path& folder, const std::string& stem, const std::string& suffix,
                        std::string_view bytes) {
  const fs::path first = folder / (stem + suffix);
  if (int err = create_folders(folder)) fail(first, err);
  std::string tmp = write_temp(folder, first, bytes);
  if (tmp.empty()) fail(first, errno);
  TempFile guard(tmp);
  // The content is written once and only the name is retried: x.json, x_2.json, up to x_9999.json,
  // after which EEXIST is reported.
  for (int n = 1; n < 10000; ++n) {
    fs::path candidate = n == 1 ? first : folder / (stem + "_" + std::to_string(n) + suffix);
    if (io::rename_file(guard.path(), candidate.string(), true)) {
      guard.release();
      if (!io::sync_folder(folder)) fail(candidate, errno);
      return candidate;
    }
    if (errno != EEXIST) fail(candidate, errno);
  }
  fail(first, EEXIST);
}

void append_to_file(const fs::path& path, std::string_view bytes, Durability durability) {
  if (int err = create_folders(folder_of(path))) fail(path, err);
  // O_APPEND makes the kernel place each write at the current end, even when another process has
  // added bytes since the open.
  int raw = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (raw < 0) fail(path, errno);
  io::Fd fd(raw);
  if (!io::write_all(fd.get(), bytes) || (durability == Durability::synced && !io::sync_file(fd.get())) ||
      !fd.close())
    fail(path, errno);
}

void make_private_folder(const fs::path& folder) {
  if (int err = create_folders(folder))
    throw RuntimeError("Klasör oluşturulamadı: " + folder.string() + " (" + io::error_text(err) + ")");
  auto refuse = [&](const char* why) {
    throw RuntimeError("Klasör kullanılamaz: " + folder.string() + " (" + why + ")");
  };
  struct stat st {};
  // create_folders uses stat and so accepts a link to a folder; lstat looks at the link itself.
  if (::lstat(folder.c_str(), &st) != 0)
    throw RuntimeError("Klasör oluşturulamadı: " + folder.string() + " (" + io::error_text(errno) + ")");
  // A link or someone else's folder would let another user read or swap what is written there.
  if (S_ISLNK(st.st_mode)) refuse("sembolik bağlantı");
  if (!S_ISDIR(st.st_mode)) refuse("klasör değil");
  if (st.st_uid != ::geteuid()) refuse("başka bir kullanıcıya ait");
  // A failed chmod is tolerated when others can only read or search the folder: 0755 passes, 0775
  // is refused.
  if ((st.st_mode & 077) && ::chmod(folder.c_str(), st.st_mode & 0700) != 0 && (st.st_mode & 022))
    refuse("başkaları yazabiliyor ve daraltılamadı");
}

// The lock is advisory, so it holds back only those that also take it. Each FolderLock opens the
// folder anew, so a second one for the same folder waits even in the same thread, where the first
// would never be released.
FolderLock::FolderLock(const fs::path& folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int rc = fd_ < 0 ? -1 : 0;
  if (rc == 0) {
    do rc = ::flock(fd_, LOCK_EX);
    while (rc < 0 && errno == EINTR);
  }
  if (rc != 0) {
    int err = errno;
    // A constructor that throws gets no destructor call, so the descriptor is closed here.
    if (fd_ >= 0) ::close(fd_);
    throw RuntimeError("Klasör kilitlenemedi: " + folder.string() + " (" + io::error_text(err) + ")");
  }
}

FolderLock::~FolderLock() { ::close(fd_); }  // closing releases the lock

}  // namespace qorvel::util

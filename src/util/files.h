#pragma once
// The one way the program reads and writes its local files.
//
// Writing: the bytes go to a temporary file in the target's folder, are synced,
// and the temporary file is renamed into place; the folder is synced after the
// rename. On any failure the old file is left exactly as it was, the temporary
// file is removed and RuntimeError reaches the caller. Files are created 0600,
// folders 0700. Temporary files that a crash left behind are removed (when
// older than a day) the next time a file of their folder is replaced; the
// folders that only get new files are swept by remove_stale_temps.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qorvel::util {

namespace fs = std::filesystem;

// Size limits of the files the program reads; a larger file reads as damaged.
inline constexpr size_t kSettingsFileLimit = size_t{1} << 20;  // settings and the store: 1 MiB
inline constexpr size_t kRecordFileLimit = size_t{64} << 20;   // local records: 64 MiB

// ---- Reading ----

struct FileRead {
  enum class Status { ok, missing, too_large, failed };
  Status status = Status::missing;
  std::string bytes;  // the content when ok
  std::string error;  // the system's error text when failed
  bool ok() const { return status == Status::ok; }
};

// Reads a whole file of at most `max_bytes`. "missing" when the file or a folder
// on its path does not exist; "failed" for any other error, also one after the
// open (the error text is the system's).
FileRead read_file_limited(const fs::path& path, size_t max_bytes);

// The content of a file of at most `max_bytes`; absent otherwise.
std::optional<std::string> read_file(const fs::path& path, size_t max_bytes = kRecordFileLimit);

// ---- Writing ----

// Whether a replace may write straight into the target when no temporary file
// can be created in its folder at all (a folder the user may not write into).
// Even then: never on a full disk, never through a symbolic link, and the old
// content is only overwritten once space for the new one is reserved.
enum class DirectFallback { no, when_no_temp_file };

// When a replaced file must survive a power cut: before the write returns, or
// not at all. An unsynced replace is still whole or absent after the
// program's own death; only a power cut may lose it. It serves a file that a
// synced write replaces before anything depends on it.
enum class Durability { synced, unsynced };

// Replaces `path` with `bytes` (temporary file, sync, rename, folder sync).
// Missing folders are created 0700. Throws RuntimeError.
void atomic_write(const fs::path& path, std::string_view bytes, DirectFallback fallback = DirectFallback::no,
                  Durability durability = Durability::synced);

// The same; kept for callers that only want "write this file whole".
inline void write_file(const fs::path& path, std::string_view bytes) { atomic_write(path, bytes); }

// Writes a new file `stem + suffix` in `folder` without ever replacing another:
// a name already taken gets "_2", "_3" … (also against another process writing
// the same name at the same moment). Returns the path written. Throws RuntimeError.
// It does not look for a crash's temporary files: such a folder holds a month
// of records, and reading it whole at every write would cost more each day.
fs::path write_new_file(const fs::path& folder, const std::string& stem, const std::string& suffix,
                        std::string_view bytes);

// Removes the temporary files of writes a crash interrupted in `folder`
// (older than a day: a younger one may be another process's write under
// way). Failures are ignored.
void remove_stale_temps(const fs::path& folder);

// Adds `bytes` at the end of `path` (created 0600 with its folders) in one
// write, so lines of two processes never interleave. A crash may leave the
// last addition cut short: readers skip what they cannot parse. Never
// through a symbolic link. Throws RuntimeError.
void append_to_file(const fs::path& path, std::string_view bytes, Durability durability = Durability::synced);

// Creates `folder` and its missing parents (0700), then tightens `folder` itself
// to owner-only access; never loosens. Throws RuntimeError naming the folder
// when it cannot be made, or when it is a symbolic link, not a folder, or
// another user's: nothing is to be written through such a folder.
void make_private_folder(const fs::path& folder);

// Holds an exclusive lock on a folder while a file in it is read, changed and
// written back, so two program windows never lose each other's change.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& folder);  // waits; throws RuntimeError
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// ---- Fault seam for tests ----
//
// While a ScopedFileFault lives, this file layer fails the way the fault would
// make it fail on a real system, for every caller in the process:
//   disk_full     writes stop with ENOSPC once `budget` more bytes were written
//                 (0: the first byte fails); space reservations fail alike.
//   no_temp_file  no temporary file can be created (EACCES), as in a folder the
//                 user may not write into; a direct fallback may still run.
//   rename_fails  the final rename fails (EIO).
//   read_error    reads fail with EIO after the open.
//   sync_fails    syncing a written file to disk fails (EIO), as on a failing disk.
// Example:  { util::ScopedFileFault full(util::FileFault::disk_full); EXPECT_THROW(save(), RuntimeError); }
// Scopes of different faults combine (a read-only folder on a full disk).
// Process-wide and not thread-safe.
enum class FileFault { disk_full, no_temp_file, rename_fails, read_error, sync_fails };

class ScopedFileFault {
 public:
  explicit ScopedFileFault(FileFault fault, size_t budget = 0);
  ~ScopedFileFault();
  ScopedFileFault(const ScopedFileFault&) = delete;
  ScopedFileFault& operator=(const ScopedFileFault&) = delete;

 private:
  FileFault fault_;
};

}  // namespace qorvel::util

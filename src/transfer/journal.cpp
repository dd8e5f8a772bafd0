/*
 * Keeps one JSON file per invoice under way, each with a lock file beside it. begin() takes the
 * lock and writes a first version, update() rewrites it, and finish() deletes it. An entry that
 * was never finished stays on disk, and orphans() picks it up once its lock can be taken. The lock
 * therefore tells a live run from an abandoned one, and it has to be held as long as the entry is
 * being worked on.
 */
#include "transfer/journal.h"

#include "transfer/journal_entries.h"

#include <unistd.h>

#include <exception>

#include "util/errors.h"
#include "util/files.h"
#include "util/json_file.h"

namespace qorvel::transfer {

namespace {

// The lock shares the entry's name: 812_4051_1.json goes with 812_4051_1.lock.
fs::path lock_path_of(const fs::path& entry) {
  fs::path p = entry;
  return p.replace_extension(".lock");
}

// The entry's own path is not stored, since from_json gets it from the file being read. An absent
// total is left out, so it reads back as absent and not as 0.
util::Json to_json(const JournalEntry& e) {
  util::Json copies = util::Json::array();
  for (const auto& p : e.archive_copies) copies.push_back(p.string());
  util::Json j{{"kind", e.kind},           {"shared", e.shared},
               {"blftkodu", e.blftkodu},   {"fatura_no", e.fatura_no},
               {"carikodu", e.carikodu},   {"bekleme", e.bekleme},
               {"rec_nos", e.rec_nos},     {"trail", e.trail.string()},
               {"archive_copies", copies}, {"dataset_before", e.dataset_before}};
  if (e.toplam) j["toplam"] = *e.toplam;
  return j;
}

// Missing fields fall back to defaults, with "full" as the kind. Both callers catch what a damaged
// file throws.
JournalEntry from_json(const util::Json& j, const fs::path& path) {
  JournalEntry e;
  e.path = path;
  e.kind = util::json_str(j, "kind", "full");
  e.shared = util::json_bool(j, "shared");
  e.blftkodu = util::json_int(j, "blftkodu");
  e.fatura_no = util::json_str(j, "fatura_no");
  e.carikodu = util::json_str(j, "carikodu");
  if (auto t = j.find("toplam"); t != j.end() && t->is_number()) e.toplam = t->get<double>();
  for (const auto& k : j.value("bekleme", util::Json::array())) e.bekleme.push_back(k.get<int64_t>());
  for (const auto& k : j.value("rec_nos", util::Json::array())) e.rec_nos.push_back(k.get<int64_t>());
  e.trail = util::json_str(j, "trail");
  e.dataset_before = util::json_str(j, "dataset_before");
  for (const auto& p : j.value("archive_copies", util::Json::array())) e.archive_copies.emplace_back(p.get<std::string>());
  return e;
}

void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

}  // namespace

Journal::Open::Open(JournalEntry entry, std::unique_ptr<platform::FileLock> lock, fs::path lock_path)
    : entry_(std::move(entry)), lock_(std::move(lock)), lock_path_(std::move(lock_path)) {}

Journal::Open::~Open() = default;  // an unfinished entry stays for the next resolution

// Keeps the path chosen by begin(), because the caller's copy does not have it. The entry in
// memory changes only after the write succeeded.
void Journal::Open::update(const JournalEntry& entry) {
  JournalEntry e = entry;
  e.path = entry_.path;
  util::write_json_file(e.path, to_json(e));
  entry_ = std::move(e);
}

// Deletes the entry while the lock is still held, then the lock file, and releases the lock last.
// If the entry cannot be deleted, this throws with the lock kept and may be called again; after
// success a further call does nothing.
void Journal::Open::finish() {
  if (finished_) return;
  std::error_code ec;
  fs::remove(entry_.path, ec);
  if (ec) throw RuntimeError("Aktarım günlüğü silinemedi: " + entry_.path.string() + ": " + ec.message());
  finished_ = true;
  remove_quietly(lock_path_);
  lock_.reset();
}

Journal::Journal(archive::RecordFolders folders) : folders_(std::move(folders)) {}

fs::path Journal::folder() const { return archive::ensure_folder(folders_.app_folder, JOURNAL_DIRNAME); }

// Looks without creating the folder, which folder() would do.
bool Journal::empty() const {
  const fs::path dir = folders_.app_folder / JOURNAL_DIRNAME;
  return !fs::is_directory(dir) || archive::files_in(dir, ".json").empty();
}

// Takes no locks, so entries of runs still under way are listed too.
std::vector<JournalEntry> journal_entries(const archive::RecordFolders& folders) {
  std::vector<JournalEntry> out;
  const fs::path dir = folders.app_folder / JOURNAL_DIRNAME;
  for (const fs::path& path : archive::files_in(dir, ".json")) {
    try {
      out.push_back(from_json(util::read_json_file(path, kJournalFileLimit), path));
    } catch (const std::exception&) {
      // Cut while being written, before any commit: nothing to report.
    }
  }
  return out;
}

// Tries numbers from 1 until a name is free: key 812 in process 4051 gives 812_4051_1.json, then
// 812_4051_2.json. The returned object owns the lock.
std::unique_ptr<Journal::Open> Journal::begin(JournalEntry entry) const {
  const fs::path dir = folder();
  const std::string stem = std::to_string(entry.blftkodu) + "_" + std::to_string(::getpid());
  // The lock comes first, so that no resolution can take a half-written entry.
  for (int n = 1;; ++n) {
    const fs::path path = dir / (stem + "_" + std::to_string(n) + ".json");
    if (fs::exists(path)) continue;
    const fs::path lock_path = lock_path_of(path);
    auto lock = platform::FileLock::try_lock(lock_path);
    // Looks for the file again under the lock, as it may have appeared since the first look.
    if (!lock || fs::exists(path)) continue;
    entry.path = path;
    try {
      // Nothing is committed on the strength of this first version: the
      // entry is rewritten, synced, before the invoice's commit. Until then a
      // power cut can lose it only together with an uncommitted invoice.
      util::write_json_file(path, to_json(entry), util::Durability::unsynced);
    } catch (...) {
      remove_quietly(lock_path);  // no entry was written: its lock would only pile up
      throw;
    }
    return std::make_unique<Open>(std::move(entry), std::move(lock), lock_path);
  }
}

// Returns the entries whose lock could be taken, each still locked, so that no second resolution
// can work on them at the same time.
std::vector<std::unique_ptr<Journal::Open>> Journal::orphans(std::vector<fs::path>* too_large) const {
  std::vector<std::unique_ptr<Open>> out;
  for (const fs::path& path : archive::files_in(folder(), ".json")) {
    const fs::path lock_path = lock_path_of(path);
    std::unique_ptr<platform::FileLock> lock;
    try {
      lock = platform::FileLock::try_lock(lock_path);
    } catch (const std::exception&) {
      continue;
    }
    if (!lock) continue;  // a live run holds it
    // The entry was finished between the listing and the lock; only the lock file is left to
    // clear.
    if (!fs::exists(path)) {
      remove_quietly(lock_path);
      continue;
    }
    std::error_code ec;
    // An oversized entry is reported and kept on disk, while its lock is released on leaving this
    // pass.
    if (const auto size = fs::file_size(path, ec); !ec && size > kJournalFileLimit) {
      if (too_large) too_large->push_back(path);
      continue;
    }
    try {
      // std::move only passes a reference here, so if reading throws, `lock` still holds the lock
      // while the files are removed below.
      out.push_back(std::make_unique<Open>(from_json(util::read_json_file(path, kJournalFileLimit), path),
                                           std::move(lock), lock_path));
    } catch (const std::exception&) {
      remove_quietly(path);  // cut while being written: before any commit
      remove_quietly(lock_path);
    }
  }
  return out;
}

}  // namespace qorvel::transfer

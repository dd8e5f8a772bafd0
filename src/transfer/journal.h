#pragma once
// The local journal of transfers in flight: written and synced before an
// invoice commits, removed once its pending records are gone (or rewritten).
// An entry left behind by a run that died tells, with the ERP's answer
// whether the invoice exists, what to finish and what to drop.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/record_folders.h"
#include "platform/file_lock.h"

namespace qorvel::transfer {

namespace fs = std::filesystem;

inline constexpr const char* JOURNAL_DIRNAME = "aktarim_gunlugu";
// An entry holds at most one record's product list (about 0.5 KB a product)
// and a few keys; a larger file is not an entry of this program.
inline constexpr size_t kJournalFileLimit = size_t{8} << 20;

struct JournalEntry {
  fs::path path;            // set by the journal
  std::string kind = "full";  // "full": records removed; "subset": record rewritten
  bool shared = false;      // invoice and removal commit in one transaction
  int64_t blftkodu = 0;
  std::string fatura_no;
  // With the number, what proves the invoice under the key is this one
  // (entries of older versions carry neither).
  std::string carikodu;
  std::optional<double> toplam;
  std::vector<int64_t> bekleme;  // pending keys of the invoice
  std::vector<int64_t> rec_nos;  // subset: numbers of the invoiced products in the record
  std::string dataset_before;    // subset: the record's product list when it was invoiced
  fs::path trail;
  std::vector<fs::path> archive_copies;  // written before the commit
};

class Journal {
 public:
  explicit Journal(archive::RecordFolders folders);

  // An entry of this run: held against other runs until it is finished.
  class Open {
   public:
    Open(JournalEntry entry, std::unique_ptr<platform::FileLock> lock, fs::path lock_path);
    ~Open();
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;
    const JournalEntry& entry() const { return entry_; }
    // Records what the run wrote after the entry was opened.
    void update(const JournalEntry& entry);
    // The transfer is complete (or dropped): the entry goes. Throws RuntimeError.
    void finish();

   private:
    JournalEntry entry_;
    std::unique_ptr<platform::FileLock> lock_;
    fs::path lock_path_;
    bool finished_ = false;
  };

  // Writes the entry; throws RuntimeError when it cannot (nothing may be
  // invoiced then).
  std::unique_ptr<Open> begin(JournalEntry entry) const;

  // Entries that no live run holds, each held for the caller; unreadable
  // entries are dropped (they were cut before any commit). Entries larger
  // than the limit are left unread and untouched, their paths in `too_large`.
  std::vector<std::unique_ptr<Open>> orphans(std::vector<fs::path>* too_large = nullptr) const;

  fs::path folder() const;
  // True when no entry is left (live or not); reads only the folder.
  bool empty() const;

 private:
  archive::RecordFolders folders_;
};

}  // namespace qorvel::transfer

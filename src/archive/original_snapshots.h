#pragma once
// Snapshots of a pending record's first state, written before it is split by
// a partial transfer. They are never listed, restored or deleted here.
#include <string>

#include "archive/archive_row.h"
#include "archive/record_folders.h"
#include "util/clock.h"

namespace qorvel::archive {

inline constexpr const char* ORIGINAL_DIRNAME = "parcali_orijinal";

class OriginalSnapshots {
 public:
  OriginalSnapshots(RecordFolders folders = RecordFolders::standard(),
                    const util::Clock& clock = util::system_clock());

  fs::path original_root() const;
  // Writes the snapshot and returns the file; never replaces an earlier one.
  // Throws ValueError for an empty row or one without a key, RuntimeError when
  // writing fails.
  fs::path save_original_bekleme(const ArchiveRow& row, const std::string& reason = "parcalama",
                                 const std::string& fatura_no = "") const;

 private:
  RecordFolders folders_;
  const util::Clock& clock_;
};

}  // namespace qorvel::archive

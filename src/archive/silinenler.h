#pragma once
// The deleted-records archive: every pending record is written to an XML file
// before it leaves the pending list, so that it can be restored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_row.h"
#include "archive/record_folders.h"
#include "util/clock.h"

namespace qorvel::archive {

inline constexpr const char* ARCHIVE_DIRNAME = "silinenler";

// One archive file as listed.
struct ArchivedRecord {
  fs::path path;
  std::string month;
  int64_t blkodu = 0;
  std::string carikodu;
  std::string unvani;
  std::string fatura_no;
  std::string deleted_at;
  double toplam = 0.0;

  std::string filename() const { return path.filename().string(); }
};

class DeletedArchive {
 public:
  DeletedArchive(RecordFolders folders = RecordFolders::standard(), const util::Clock& clock = util::system_clock());

  fs::path archive_root() const;
  std::string month_key(const std::optional<util::LocalTime>& when = std::nullopt) const;
  std::vector<std::string> list_months() const;
  // Newest first. A file that cannot be read or parsed is listed with empty fields.
  std::vector<ArchivedRecord> list_records(const std::optional<std::string>& month = std::nullopt) const;
  // Writes the record and returns the file; a second copy of the same record
  // within the same second gets its own name. Throws ValueError for an empty
  // row or one without a BLKODU, RuntimeError when writing fails.
  fs::path save_record(const ArchiveRow& row, const std::string& deleted_by = "") const;
  // Every column of the file in document order (a repeated name keeps its
  // first place and takes the later text). Throws RuntimeError when the file
  // cannot be read, ValueError when it is not well-formed XML.
  ArchiveRow read_record(const fs::path& path) const;
  void delete_file(const fs::path& path) const;
  // Removes the month's files from the primary root only; returns how many.
  int delete_month(const std::string& month) const;

 private:
  std::vector<fs::path> roots() const;

  RecordFolders folders_;
  const util::Clock& clock_;
};

}  // namespace qorvel::archive

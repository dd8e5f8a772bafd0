#pragma once
// Archive files read whole, for reports that need every column of a removed
// record and who removed it.
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_row.h"
#include "archive/record_folders.h"
#include "archive/silinenler.h"

namespace qorvel::archive {

struct ArchiveCopy {
  ArchivedRecord listed;
  std::string deleted_by;
  ArchiveRow row;
};

// The month's archive files (or all), each read once with its whole row, in
// file order. A file that cannot be parsed is left out.
std::vector<ArchiveCopy> list_archive_copies(const RecordFolders& folders,
                                             const std::optional<std::string>& month = std::nullopt);

}  // namespace qorvel::archive

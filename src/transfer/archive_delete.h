#pragma once
// Pending records leave the list archived first, then deleted.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "archive/silinenler.h"
#include "db/bekleme.h"

namespace qorvel::transfer {

struct ArchiveDeleteOutcome {
  bool gone = false;
  std::string reason;  // why the record is still there; empty when gone
  std::filesystem::path copy;  // the archive copy written, if any
};

// Removes a record, returning the rows removed (a claim's removal).
using RemoveRecord = std::function<int64_t(int64_t blkodu)>;

// With `require_archive` a record whose copy could not be written stays
// (transfers and the delete command: nothing else would preserve it); without
// it the record goes all the same (the last piece of a product-subset
// transfer). `remove` replaces the client's own delete (a claim's, inside its
// transaction). Never throws; diagnostics go to `diag`.
ArchiveDeleteOutcome archive_and_delete(db::BeklemeClient& client, int64_t blkodu,
                                        const std::string& deleted_by,
                                        const archive::DeletedArchive& archive, std::ostream& diag,
                                        bool require_archive = false, const RemoveRecord& remove = {});

// The invoice setting `kaydeden`, trimmed, or "sa".
std::string deleted_by_name(const std::string& kaydeden);

}  // namespace qorvel::transfer

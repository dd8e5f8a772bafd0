#pragma once
// Pending records leave the list archived first, then deleted.
#include <cstdint>
#include <ostream>
#include <string>

#include "archive/silinenler.h"
#include "db/bekleme.h"

namespace qorvel::transfer {

struct ArchiveDeleteOutcome {
  bool gone = false;
  std::string reason;  // why the record is still there; empty when gone
};

// After a transfer the record is deleted even when its archive copy fails,
// so that an invoiced record never stays in the list. The delete command
// (`require_archive`) keeps a record whose copy could not be written, since
// nothing else would preserve it. Never throws; diagnostics go to `diag`.
ArchiveDeleteOutcome archive_and_delete(db::BeklemeClient& client, int64_t blkodu,
                                        const std::string& deleted_by,
                                        const archive::DeletedArchive& archive, std::ostream& diag,
                                        bool require_archive = false);

// The invoice setting `kaydeden`, trimmed, or "sa".
std::string deleted_by_name(const std::string& kaydeden);

}  // namespace qorvel::transfer

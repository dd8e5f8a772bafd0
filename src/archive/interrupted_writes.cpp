#include "archive/interrupted_writes.h"

#include "archive/invoice_trail.h"
#include "archive/original_snapshots.h"
#include "archive/silinenler.h"
#include "archive/transfer_log.h"
#include "util/files.h"

namespace qorvel::archive {

void remove_interrupted_writes(const RecordFolders& folders) {
  // The newest two: a run that died just before midnight on a month's last day wrote into the older.
  constexpr size_t kMonths = 2;
  for (const char* kind : {TRAIL_DIRNAME, ARCHIVE_DIRNAME, LOG_DIRNAME, ORIGINAL_DIRNAME}) {
    const fs::path root = folders.app_folder / kind;
    const std::vector<std::string> months = month_names({root});
    for (size_t i = 0; i < months.size() && i < kMonths; ++i) util::remove_stale_temps(root / months[i]);
  }
}

}  // namespace qorvel::archive

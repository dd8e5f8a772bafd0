#pragma once
// The temporary files that writes of new records leave when the process dies
// mid-write. Those writes do not look for them (a month's folder grows all
// month long), so each program sweeps the folders it writes into once, when it starts.
#include "archive/record_folders.h"

namespace qorvel::archive {

// Removes, from the newest two month folders of every record kind, the
// temporary files older than a day. Never throws.
void remove_interrupted_writes(const RecordFolders& folders);

}  // namespace qorvel::archive

#pragma once
// The journal's entries as they lie, for reports: nothing is locked or removed.
#include <vector>

#include "archive/record_folders.h"
#include "transfer/journal.h"

namespace qorvel::transfer {

// Every readable entry, live or not; one cut while being written is left out.
std::vector<JournalEntry> journal_entries(const archive::RecordFolders& folders);

}  // namespace qorvel::transfer

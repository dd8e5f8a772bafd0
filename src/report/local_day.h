#pragma once
// The local records of this installation that touch a range of days.
#include <string>
#include <vector>

#include "archive/record_folders.h"
#include "report/day_facts.h"

namespace qorvel::report {

// "YYYY-MM" of every month the query's range touches, oldest first.
std::vector<std::string> months_of(const GunSonuQuery& q);

// Trails, archive copies and transfer attempts written in the range, and
// every unresolved journal entry. Unreadable files are left out.
void read_local_records(const archive::RecordFolders& folders, DayFacts& facts);

// The partial transfers in the range of the given sales.
void read_partials(const archive::RecordFolders& folders, const std::vector<int64_t>& sales, DayFacts& facts);

}  // namespace qorvel::report

#pragma once
// Keys that hold no visible row: drawn by a transaction not committed yet,
// rolled back, or deleted since. A reader that marks how far it has read
// looks such keys up again, since another workstation's row may commit there.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/connection.h"

namespace qorvel::db {

// The keys in (after, upto] that `seen` lacks, none at or below zero; absent
// when there are more than `most` of them (the caller then reads the whole
// span again).
std::optional<std::vector<int64_t>> keys_without_rows(int64_t after, int64_t upto, const std::set<int64_t>& seen,
                                                      size_t most);

// The same for the rows of `table` (as the client names it) visible on `con` now.
std::optional<std::vector<int64_t>> keys_without_rows(Connection& con, const std::string& table, int64_t after,
                                                      int64_t upto, size_t most);

}  // namespace qorvel::db

#pragma once
// The highest keys of a table that pass a filter, newest first, on an engine
// whose key index runs only upwards (Firebird's primary keys here).
#include <cstdint>
#include <string>
#include <vector>

#include "db/connection.h"

namespace qorvel::db {

// `where` is "" or " WHERE …" with `params`. Reads about as many rows as it
// returns (more only where the filter passes few of them), not the table.
std::vector<int64_t> newest_keys(Connection& con, const std::string& table, const std::string& where,
                                 const Params& params, int limit);

}  // namespace qorvel::db

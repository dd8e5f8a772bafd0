#include "db/key_gaps.h"

#include <algorithm>

namespace qorvel::db {

std::optional<std::vector<int64_t>> keys_without_rows(int64_t after, int64_t upto, const std::set<int64_t>& seen,
                                                      size_t most) {
  std::vector<int64_t> gaps;
  // Generators draw keys from 1: a young store's band below its mark would
  // otherwise count keys no row can ever be in flight at.
  for (int64_t k = std::max<int64_t>(after, 0) + 1; k <= upto; ++k) {
    if (seen.count(k)) continue;
    if (gaps.size() == most) return std::nullopt;
    gaps.push_back(k);
  }
  return gaps;
}

std::optional<std::vector<int64_t>> keys_without_rows(Connection& con, const std::string& table, int64_t after,
                                                      int64_t upto, size_t most) {
  std::set<int64_t> seen;
  for (const Row& row : con.execute("SELECT BLKODU FROM " + table + " WHERE BLKODU > ? AND BLKODU <= ?", {after, upto})
                            .rows)
    seen.insert(row.at(0).as_int());
  return keys_without_rows(after, upto, seen, most);
}

}  // namespace qorvel::db

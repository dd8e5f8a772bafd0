#include "db/newest_keys.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace qorvel::db {

namespace {

struct KeySpan {
  int64_t lowest = 0;
  int64_t highest = 0;
};

// The lowest key is the index's first; for the highest, each probe finds the
// first key at or above a bound by walking the index upwards, and halves the
// span where the highest can be.
std::optional<KeySpan> key_span(Connection& con, const std::string& table) {
  auto first_from = con.prepare("SELECT FIRST 1 BLKODU FROM " + table + " WHERE BLKODU >= ? ORDER BY BLKODU");
  auto at_or_above = [&](int64_t bound) -> std::optional<int64_t> {
    ResultSet rs = first_from->execute({bound});
    if (rs.rows.empty()) return std::nullopt;
    return rs.rows[0].at(0).as_int();
  };
  ResultSet lowest = con.execute("SELECT FIRST 1 BLKODU FROM " + table + " ORDER BY BLKODU");
  if (lowest.rows.empty()) return std::nullopt;
  const int64_t first = lowest.rows[0].at(0).as_int();
  int64_t lo = first;                                // a key
  int64_t hi = std::numeric_limits<int32_t>::max();  // no key above (the column is INTEGER)
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo + 1) / 2;
    if (auto key = at_or_above(mid)) {
      lo = *key;
    } else {
      hi = mid - 1;
    }
  }
  return KeySpan{first, lo};
}

}  // namespace

std::vector<int64_t> newest_keys(Connection& con, const std::string& table, const std::string& where,
                                 const Params& params, int limit) {
  std::vector<int64_t> keys;
  if (limit <= 0) return keys;
  const std::optional<KeySpan> span_of_keys = key_span(con, table);
  if (!span_of_keys) return keys;
  const std::string sql = "SELECT FIRST " + std::to_string(limit) + " BLKODU FROM " + table +
                          (where.empty() ? " WHERE" : where + " AND") + " BLKODU >= ? ORDER BY BLKODU DESC";
  // Widened until it holds `limit` keys or starts at the lowest key.
  for (int64_t span = 2 * static_cast<int64_t>(limit);; span *= 4) {
    const int64_t floor = std::max(span_of_keys->highest - span, span_of_keys->lowest);
    Params p = params;
    p.emplace_back(floor);
    const ResultSet rs = con.execute(sql, p);
    if (static_cast<int>(rs.rows.size()) >= limit || floor == span_of_keys->lowest) {
      for (const Row& row : rs.rows) keys.push_back(row.at(0).as_int());
      return keys;
    }
  }
}

}  // namespace qorvel::db

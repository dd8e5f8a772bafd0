/*
 * Finds a column in an archived row and turns its text into a record key; a nullptr from the
 * lookup can go straight into the conversion.
 */
#include "archive/archive_row.h"

#include <cmath>

#include "util/numbers.h"

namespace qorvel::archive {

const ArchiveField* find_field(const ArchiveRow& row, std::string_view name) {
  for (const auto& f : row)
    if (f.name == name) return &f;
  return nullptr;
}

std::optional<int64_t> key_value(const ArchiveField* field) {
  if (!field || !field->text) return std::nullopt;
  auto n = util::parse_number(*field->text);
  // NaN fails the trunc comparison, and the bound lies below 2^63 (about 9.223e18), so the cast
  // cannot overflow.
  if (!n || *n == 0.0 || std::trunc(*n) != *n || std::fabs(*n) > 9.2e18) return std::nullopt;
  return static_cast<int64_t>(*n);
}

}  // namespace qorvel::archive

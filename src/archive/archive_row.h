#pragma once
// A pending record in the archive's own terms: its columns in database order,
// each with the text form of its value. The db layer converts its values into
// these texts and an archived record back into values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvel::archive {

struct ArchiveField {
  std::string name;
  std::optional<std::string> text;  // absent for a database null
  bool operator==(const ArchiveField&) const = default;
};

using ArchiveRow = std::vector<ArchiveField>;

// First field named exactly `name`; nullptr when there is none.
const ArchiveField* find_field(const ArchiveRow& row, std::string_view name);

// The record key a field holds: a whole non-zero number. Absent for a null,
// empty, zero or non-numeric value.
std::optional<int64_t> key_value(const ArchiveField* field);

}  // namespace qorvel::archive

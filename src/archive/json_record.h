#pragma once
// JSON record files: read leniently, written whole in the records' format
// (two-space indentation, non-ASCII as is, no line break after the last brace).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/json_file.h"

namespace qorvel::archive {

// Absent when the file cannot be read, is larger than `max_bytes` (its kind's
// limit, record_limits.h), is not UTF-8 JSON within the nesting and value
// limits, or begins with a byte-order mark.
std::optional<util::Json> read_json_record(const std::filesystem::path& path, size_t max_bytes);
// The same for bytes already read.
std::optional<util::Json> parse_json_record(std::string_view bytes);

// Replaces the record file whole. Throws RuntimeError.
void write_json_record(const std::filesystem::path& path, const util::Json& record);
// Writes a new record file `stem`.json in `folder`, never replacing another
// ("_2", "_3" … when the name is taken). Throws RuntimeError.
std::filesystem::path write_new_json_record(const std::filesystem::path& folder, const std::string& stem,
                                            const util::Json& record);

// Field readers that never throw; a missing key or a value of another type
// gives 0, 0.0, "" or an empty list.
// A number (fraction dropped) or a text of decimal digits.
int64_t field_int(const util::Json& obj, const char* key);
// A number or a numeric text.
double field_num(const util::Json& obj, const char* key);
std::string field_text(const util::Json& obj, const char* key);
// An array; elements read like field_int, others skipped.
std::vector<int64_t> field_ints(const util::Json& obj, const char* key);

util::Json int_array(const std::vector<int64_t>& values);

}  // namespace qorvel::archive

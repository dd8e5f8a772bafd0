#pragma once
// JSON files in the program's format: UTF-8 without byte-order mark, two-space
// indentation, non-ASCII characters as themselves, key order kept.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "util/files.h"

namespace qorvel::util {

using Json = nlohmann::ordered_json;

// Limits of every JSON read: deeper nesting or more values read as damaged,
// so no file can exhaust the stack or the memory.
struct JsonLimits {
  int max_depth = 64;
  size_t max_values = size_t{1} << 22;
};

std::string dump_json(const Json& j);
// Parses text within the limits, in time linear in its length: keys keep their
// order, a repeated key keeps its first place and takes its last value. Absent
// when the text is not valid JSON (also invalid UTF-8) or exceeds a limit.
std::optional<Json> parse_json_limited(std::string_view text, const JsonLimits& limits = {});
// Parses text; throws ValueError with a Turkish message on bad JSON.
Json parse_json(std::string_view text);
// Reads and parses a file of at most `max_bytes`; throws RuntimeError when it
// cannot be read or is larger, ValueError when it is not JSON.
Json read_json_file(const std::filesystem::path& path, size_t max_bytes = kRecordFileLimit);
// Writes the JSON whole through the one writer of files.h.
void write_json_file(const std::filesystem::path& path, const Json& j, Durability durability = Durability::synced);

// Typed reads that never throw: the default when the key is missing or of another type.
std::string json_str(const Json& j, const char* key, const std::string& def = "");
double json_num(const Json& j, const char* key, double def = 0.0);
long long json_int(const Json& j, const char* key, long long def = 0);
bool json_bool(const Json& j, const char* key, bool def = false);

}  // namespace qorvel::util

#pragma once
// JSON files in the program's format: UTF-8 without byte-order mark, two-space
// indentation, non-ASCII characters as themselves, key order kept.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace qorvel::util {

using Json = nlohmann::ordered_json;

std::string dump_json(const Json& j);
// Parses text; throws ValueError with a Turkish message on bad JSON.
Json parse_json(std::string_view text);
// Reads and parses a file; throws RuntimeError when unreadable, ValueError when not JSON.
Json read_json_file(const std::filesystem::path& path);
// Writes the JSON whole, atomically when asked (else directly).
void write_json_file(const std::filesystem::path& path, const Json& j, bool atomic = true);

// Typed reads that never throw: the default when the key is missing or of another type.
std::string json_str(const Json& j, const char* key, const std::string& def = "");
double json_num(const Json& j, const char* key, double def = 0.0);
long long json_int(const Json& j, const char* key, long long def = 0);
bool json_bool(const Json& j, const char* key, bool def = false);

}  // namespace qorvel::util

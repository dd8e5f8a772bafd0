#pragma once
// Whole-file reads and writes. Local records are written whole; where asked,
// through a temporary file and an atomic rename.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qorvel::util {

namespace fs = std::filesystem;

// Whole content of a file; absent when it cannot be read.
std::optional<std::string> read_file(const fs::path& path);

// Writes the bytes directly (truncating). Throws RuntimeError on failure.
void write_file(const fs::path& path, std::string_view bytes);

// Writes to a temporary file in the same folder and renames it over `path`.
// When the temporary file or the rename fails, falls back to a direct write.
// Parent folders are created. Throws RuntimeError when both ways fail.
void atomic_write(const fs::path& path, std::string_view bytes);

// A path that does not exist yet: `stem + suffix`, else `stem_2 + suffix`, ...
// Keeps a second record written within the same second from replacing the first.
fs::path unique_path(const fs::path& folder, const std::string& stem, const std::string& suffix);

}  // namespace qorvel::util

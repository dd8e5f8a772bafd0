#pragma once
// The file that keeps the ERP clients' number marks between starts. Its
// content is the ERP layer's; this side only reads and writes it.
#include <filesystem>
#include <optional>

#include "util/json_file.h"

namespace qorvel::archive {

// The content; absent when the file is missing, too large or not JSON.
std::optional<util::Json> read_number_marks(const std::filesystem::path& file);
// Replaces the file whole, without a sync: a power cut can only give back an
// older version, which the reader treats as a mark to follow further.
// Throws RuntimeError.
void write_number_marks(const std::filesystem::path& file, const util::Json& marks);

}  // namespace qorvel::archive

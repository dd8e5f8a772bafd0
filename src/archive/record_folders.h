#pragma once
// Where the local records live and how their month folders are walked.
// Every record kind keeps one primary root in the application folder; trails
// and the deleted-records archive also read a legacy root that older
// installations left beside the executable.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvel::archive {

namespace fs = std::filesystem;

// Base folders of the local records; tests point both at temporary folders.
struct RecordFolders {
  fs::path app_folder;  // "Qorvel" in the per-user application-data folder
  fs::path exe_folder;  // the executable's folder (legacy roots)

  static RecordFolders standard();
};

// `base / name`, created with any missing parents; both private to the user
// (0700, existing ones tightened). Throws RuntimeError.
fs::path ensure_folder(const fs::path& base, const std::string& name);

// The primary root, then the legacy root when it is an existing folder at
// another place than the primary one.
std::vector<fs::path> record_roots(const fs::path& primary, const fs::path& legacy);

// Names of the sub-folders of every root, without duplicates, newest first.
std::vector<std::string> month_names(const std::vector<fs::path>& roots);

struct MonthFile {
  fs::path path;
  std::string month;  // name of the folder holding the file
};

// Files ending in `ext` in the month folder (or in every month folder when
// `month` is absent) of every root. A file of an earlier root hides a file of
// the same month and name in a later one.
std::vector<MonthFile> month_files(const std::vector<fs::path>& roots, const std::optional<std::string>& month,
                                   std::string_view ext);

// Files ending in `ext` directly in `folder`, by name; none when not a folder.
std::vector<fs::path> files_in(const fs::path& folder, std::string_view ext);

// Decimal key zero-padded to at least `width` characters ("0000123").
std::string padded_key(int64_t key, int width);

// Removes a record file; one already gone is no error. Throws RuntimeError.
void remove_record_file(const fs::path& path);

}  // namespace qorvel::archive

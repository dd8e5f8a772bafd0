#pragma once
// Finding a Firebird database file for the settings window: where the file
// pickers start, and the search of a chosen folder, three levels deep at most
// so that a network share is not walked in full.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qorvel::ui {

namespace fs = std::filesystem;

// The candidates that exist as folders, in their order.
std::vector<fs::path> existing_folders(const std::vector<fs::path>& candidates);

// Where a picker starts: the folder of the field's existing file, the field's
// existing folder, its existing parent; else the first existing example
// folder; else `home`.
fs::path initial_fdb_folder(const std::string& field, const std::vector<fs::path>& examples,
                            const fs::path& home);

// WOLVOX.FDB (in its three spellings) in the folder, then in each sub-folder
// and each of theirs; failing that the first "*.fdb" file (any case) in the
// folder, then in the sub-folders and theirs. Folders in name order; a folder
// that cannot be listed is skipped.
std::optional<fs::path> find_fdb_in_folder(const fs::path& folder);

}  // namespace qorvel::ui

/*
 * Picks the folder in which a file picker opens and searches a chosen folder for a Firebird
 * database. The search runs one walker, `three_levels`, twice with a different test for a single
 * folder: first the known file names, then any .fdb file. File system errors count as "not there",
 * so an unreachable share or a folder without access narrows the result instead of ending the
 * search.
 */
#include "ui/dialogs/settings/fdb_search.h"

#include <algorithm>
#include <functional>
#include <string>

#include "util/text.h"

namespace qorvel::ui {

namespace {

bool is_dir(const fs::path& p) {
  // The error_code overload returns false where the other one would throw, for example on a
  // network path that does not answer.
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

// Entries of a folder in name order; none when it cannot be listed.
std::vector<fs::path> listing(const fs::path& folder, bool folders) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // `++it` would throw on a read error; `increment(ec)` ends the loop and keeps the entries read
  // so far.
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    const bool dir = it->is_directory(type_ec);
    // With `folders` false, everything that is not a directory passes. An entry whose type cannot
    // be read is in neither listing.
    if (!type_ec && dir == folders) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<fs::path> wolvox_in(const fs::path& folder) {
  for (const char* name : {"WOLVOX.FDB", "wolvox.fdb", "WOLVOX.fdb"})
    if (is_file(folder / name)) return folder / name;
  return std::nullopt;
}

std::optional<fs::path> any_fdb_in(const fs::path& folder) {
  for (const fs::path& f : listing(folder, false))
    if (util::to_lower(f.extension().string()) == ".fdb") return f;
  return std::nullopt;
}

// `look` in the folder, then in each sub-folder and each of its sub-folders.
std::optional<fs::path> three_levels(const fs::path& folder,
                                     const std::function<std::optional<fs::path>(const fs::path&)>& look) {
  if (auto f = look(folder)) return f;
  for (const fs::path& sub : listing(folder, true)) {
    if (auto f = look(sub)) return f;
    for (const fs::path& subsub : listing(sub, true))
      if (auto f = look(subsub)) return f;
  }
  return std::nullopt;
}

}  // namespace

std::vector<fs::path> existing_folders(const std::vector<fs::path>& candidates) {
  std::vector<fs::path> out;
  for (const fs::path& c : candidates)
    if (is_dir(c)) out.push_back(c);
  return out;
}

fs::path initial_fdb_folder(const std::string& field, const std::vector<fs::path>& examples,
                            const fs::path& home) {
  const std::string text = util::trim(field);
  if (!text.empty()) {
    const fs::path p(text);
    // For "D:\db\old.fdb" both this test and the last one give "D:\db"; the last one covers a file
    // that is gone or not yet there.
    if (is_file(p)) return p.parent_path();
    if (is_dir(p)) return p;
    if (is_dir(p.parent_path())) return p.parent_path();
  }
  const std::vector<fs::path> existing = existing_folders(examples);
  return existing.empty() ? home : existing.front();
}

std::optional<fs::path> find_fdb_in_folder(const fs::path& folder) {
  // The first pass covers all levels before the second begins, so a WOLVOX.FDB two folders down
  // wins over an other.fdb at the top.
  if (auto f = three_levels(folder, wolvox_in)) return f;
  return three_levels(folder, any_fdb_in);
}

}  // namespace qorvel::ui

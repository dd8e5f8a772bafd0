/*
 * Locates the record folders, lists what is in them and removes single files. A list of roots
 * comes from record_roots with the primary one first, and month_names and month_files walk it in
 * that order, which decides whose copy of a file counts. The walks do not throw on folder errors
 * but return what they could list, whereas a failed removal is raised to the caller.
 */
#include "archive/record_folders.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "platform/platform.h"
#include "util/errors.h"
#include "util/files.h"

namespace qorvel::archive {

RecordFolders RecordFolders::standard() {
  return RecordFolders{platform::app_data_dir() / "Qorvel", platform::executable_dir()};
}

fs::path ensure_folder(const fs::path& base, const std::string& name) {
  fs::path folder = base / name;
  // The base is made private before the folder inside it is created.
  util::make_private_folder(base);
  util::make_private_folder(folder);
  return folder;
}

std::vector<fs::path> record_roots(const fs::path& primary, const fs::path& legacy) {
  std::vector<fs::path> roots{primary};
  // equivalent compares the places and not their spelling, so a legacy path leading to the primary
  // root is not added again. An error while comparing leaves the legacy root out.
  std::error_code ec;
  if (!legacy.empty() && fs::is_directory(legacy, ec) && !fs::equivalent(primary, legacy, ec) && !ec)
    roots.push_back(legacy);
  return roots;
}

namespace {

// A name such as ".a.json" still has the extension ".json", so the extension test alone would let
// it through.
bool hidden(const fs::path& p) { return p.filename().string().starts_with('.'); }

std::vector<fs::path> subfolders(const fs::path& root) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code keeps one entry of unreadable type from ending the walk.
    std::error_code type_ec;
    if (it->is_directory(type_ec)) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::vector<std::string> month_names(const std::vector<fs::path>& roots) {
  // Sorted by text in descending order, which is newest first as long as the folder names sort by
  // date.
  std::set<std::string, std::greater<>> names;
  for (const auto& root : roots)
    for (const auto& folder : subfolders(root)) names.insert(folder.filename().string());
  return {names.begin(), names.end()};
}

std::vector<fs::path> files_in(const fs::path& folder, std::string_view ext) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    const fs::path& p = it->path();
    if (it->is_regular_file(type_ec) && p.extension() == ext && !hidden(p)) out.push_back(p);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<MonthFile> month_files(const std::vector<fs::path>& roots, const std::optional<std::string>& month,
                                   std::string_view ext) {
  std::vector<MonthFile> out;
  // Month and name together form the key, so equal file names in two months are both kept.
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& root : roots) {
    // A given month need not exist under each root; files_in returns nothing for a missing folder.
    std::vector<fs::path> folders = month ? std::vector<fs::path>{root / *month} : subfolders(root);
    for (const auto& folder : folders) {
      std::string name = folder.filename().string();
      for (auto& file : files_in(folder, ext))
        if (seen.emplace(name, file.filename().string()).second) out.push_back({file, name});
    }
  }
  return out;
}

std::string padded_key(int64_t key, int width) {
  char buf[32];
  // The width is a minimum: at width 8, 123 becomes "00000123", while a ten-digit key is kept
  // whole.
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(key));
  return buf;
}

void remove_record_file(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    throw RuntimeError("Dosya silinemedi: " + path.string() + " (" + ec.message() + ")");
}

}  // namespace qorvel::archive

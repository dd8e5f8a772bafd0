/*
 * Finds resource files by trying a list of "assets" folders in order of preference. The list is
 * rebuilt on each lookup, and results are absent or empty when nothing matches. Single files are
 * searched root by root, while fonts are taken as a whole set from one root.
 */
#include "ui/theme/assets.h"

#include <algorithm>
#include <system_error>

#include "platform/platform.h"
#include "util/text.h"

namespace qorvel::ui {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> asset_roots() {
  std::vector<fs::path> roots;
  for (const fs::path& base : {platform::executable_dir(), platform::resource_dir(),
                               platform::project_root(), platform::build_root()}) {
    // An empty base would give the relative path "assets", looked up in the working directory.
    if (base.empty()) continue;
    fs::path root = base / "assets";
    // Bases can coincide; the first occurrence keeps its place in the order.
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  }
  return roots;
}

}  // namespace

std::optional<fs::path> asset_file(const std::string& folder, const std::string& name) {
  std::error_code ec;
  for (const auto& root : asset_roots()) {
    fs::path p = root / folder / name;
    // With the error_code overload, a missing or unreadable path counts as no match instead of
    // throwing.
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

// The Windows icon file when present, else the PNG rendered from the drawn SVG.
std::optional<fs::path> app_icon_path() {
  if (auto ico = asset_file("icons", "qorvel.ico")) return ico;
  return asset_file("icons", "qorvel.png");
}
std::optional<fs::path> brand_icon_path() { return asset_file("icons", "qorvel-icon.png"); }

std::optional<fs::path> brand_logo_path(const std::string& variant) {
  return asset_file("logos", variant == "blue" ? "qorvel-logo-blue.png" : "qorvel-logo-white.png");
}

std::vector<fs::path> private_font_files() {
  std::error_code ec;
  for (const auto& root : asset_roots()) {
    const fs::path dir = root / "fonts";
    if (!fs::is_directory(dir, ec)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      // Not the C library's tolower: in a Turkish locale it would turn "I" into a stray byte.
      if (util::to_lower(entry.path().extension().string()) == ".ttf") files.push_back(entry.path());
    }
    // A fonts folder without any ".ttf" does not end the search; the next root is tried.
    if (!files.empty()) {
      // Directory iteration has no defined order, so sorting makes the result repeatable.
      std::sort(files.begin(), files.end());
      return files;
    }
  }
  return {};
}

}  // namespace qorvel::ui

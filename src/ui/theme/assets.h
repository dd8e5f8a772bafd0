#pragma once
// Resource files under "assets": beside the executable, then the packaged
// resources, then the source tree, then (development build) the build tree.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qorvel::ui {

std::optional<std::filesystem::path> asset_file(const std::string& folder, const std::string& name);
std::optional<std::filesystem::path> app_icon_path();
std::optional<std::filesystem::path> brand_icon_path();
// "blue" gives the blue word mark, any other variant the white one.
std::optional<std::filesystem::path> brand_logo_path(const std::string& variant = "blue");
// Every "*.ttf" of the first fonts folder found.
std::vector<std::filesystem::path> private_font_files();

}  // namespace qorvel::ui

#pragma once
// The program's version, its release history, the two editions and the
// website's latest-release check.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/json_file.h"

namespace qorvel::config {

struct ReleaseNote {
  std::string version;
  std::string date;  // YYYY-MM-DD
  std::string title;
  std::vector<std::string> items;
};

std::string current_version();
// Date (YYYY-MM-DD) of the release that current_version() names.
std::string current_release_date();
// Newest first.
const std::vector<ReleaseNote>& release_notes();
// "Qorvel v…", an empty line, then "## {version} — {title} ({date})" and
// "  • item" lines for all entries or the first `max_entries`.
std::string notes_as_text(std::optional<size_t> max_entries = std::nullopt);

// Numbers of a version text: leading "v"s dropped, digits of each dotted piece;
// no digits at all gives (0).
std::vector<unsigned long long> version_tuple(const std::string& version);
// True when `remote` is greater than `local` (the program version when absent).
bool is_newer_version(const std::string& remote, const std::optional<std::string>& local = std::nullopt);

// "Ormen" when the packaged executable's name without extension is "ormen"
// (any case), else "Qorvel".
std::string product_display_name(const std::filesystem::path& executable, bool packaged);
std::string product_display_name();  // of the running program
bool is_public_qorvel(const std::string& display_name);

// The product website ("scheme://host", a build setting) and its addresses.
std::string website_base();
std::string website_url(const std::string& path = "/");
std::string latest_release_url();  // "/latest.json"
std::string latest_setup_url();    // "/downloads/Qorvel-Setup-latest.exe"
std::string download_page_url();   // "/download"

// One GET of "/latest.json" with User-Agent "Qorvel/{version}". The object when
// it holds a non-empty "version"; absent on any failure. Blocks up to the
// time-out: call it off the user-interface thread.
std::optional<util::Json> fetch_latest_release(double timeout_seconds = 4.0,
                                               const std::string& base_url = website_base());

}  // namespace qorvel::config

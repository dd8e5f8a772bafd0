// Where "db.settings.json" lives and how the per-user copy is first seeded.
#include <algorithm>
#include <vector>

#include "config/db_settings.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

namespace qorvel::config {

namespace {

bool is_file(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

// Keeps the first of paths whose texts are equal ignoring case; drops empties.
std::vector<fs::path> unique_paths(const std::vector<fs::path>& in) {
  std::vector<fs::path> out;
  std::vector<std::string> seen;
  for (const auto& p : in) {
    if (p.empty()) continue;
    // The normalised, case-folded text serves only for comparing; the path goes out as it was
    // given. "C:/App/./x.json" and "c:/app/x.json" share a key, so the second is dropped.
    std::string key = util::casefold(p.lexically_normal().string());
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    out.push_back(p);
  }
  return out;
}

bool has_enabled_source(const fs::path& p, const ConfigEnv& env) {
  DbSettingsFile f = read_db_settings_file(p, env);
  return f.firebird_enabled || f.sql_enabled;
}

std::vector<fs::path> seed_candidates(const ConfigEnv& env) {
  fs::path exe_file = env.executable_dir.empty() ? fs::path() : env.executable_dir / kDbSettingsName;
  fs::path shipped;
  if (!env.executable_dir.empty() && is_temp_bundle_path(env.executable_dir) && !env.resource_dir.empty())
    shipped = env.resource_dir / kDbSettingsName;
  fs::path root = env.development ? env.project_root : env.executable_dir;
  std::vector<fs::path> all = {
      env.development ? fs::path() : exe_file, shipped,
      env.current_dir.empty() ? fs::path() : env.current_dir / kDbSettingsName,
      root.empty() ? fs::path() : root / kDbSettingsName};
  std::vector<fs::path> kept;
  // Paths inside a temporary bundle folder are dropped, except the shipped file, which is set only
  // when the program itself runs from such a folder. When packaged, the root entry repeats
  // exe_file and unique_paths removes it.
  for (const auto& p : all)
    if (!p.empty() && (p == shipped || !is_temp_bundle_path(p))) kept.push_back(p);
  return unique_paths(kept);
}

// Two passes keep the candidate order but let a file with an enabled source win: if the first
// existing file has both sources off and the second has SQL on, the second is the seed. With none
// enabled, the first existing file is taken.
std::optional<fs::path> best_seed(const ConfigEnv& env) {
  std::vector<fs::path> existing;
  for (const auto& p : seed_candidates(env))
    if (is_file(p)) existing.push_back(p);
  for (const auto& p : existing)
    if (has_enabled_source(p, env)) return p;
  if (!existing.empty()) return existing.front();
  return std::nullopt;
}

// A failed copy is silent: the per-user path is used all the same. The copy
// goes through the one writer, so it is private and never half written.
void seed_copy(const fs::path& from, const fs::path& to) {
  auto bytes = util::read_file(from, util::kSettingsFileLimit);
  if (!bytes) return;
  std::error_code ec;
  try {
    util::make_private_folder(to.parent_path());
    // Checked just before writing, so that a per-user file already there is kept.
    if (fs::exists(to, ec)) return;
    util::atomic_write(to, *bytes);
  } catch (const RuntimeError&) {
    return;
  }
  auto t = fs::last_write_time(from, ec);
  if (!ec) fs::last_write_time(to, t, ec);
}

fs::path resolve_packaged(const ConfigEnv& env) {
  fs::path user = env.user_settings_file();
  if (user.empty()) return env.executable_dir / kDbSettingsName;
  if (is_file(user)) return user;
  if (auto seed = best_seed(env)) seed_copy(*seed, user);
  // Returned even when nothing was seeded, so the path may have no file behind it.
  return user;
}

// The first existing file wins: override, project root, per-user, current folder. An override
// naming no file falls through to the next. Nothing is copied, and with no match the project root
// path is returned, existing or not.
fs::path resolve_development(const ConfigEnv& env) {
  fs::path root_file = env.project_root / kDbSettingsName;
  std::vector<fs::path> all;
  if (env.settings_override) {
    std::string p = util::trim(*env.settings_override);
    if (!p.empty()) all.emplace_back(p);
  }
  all.push_back(root_file);
  all.push_back(env.user_settings_file());
  if (!env.current_dir.empty()) all.push_back(env.current_dir / kDbSettingsName);
  for (const auto& p : unique_paths(all))
    if (is_file(p) && !is_temp_bundle_path(p)) return p;
  return root_file;
}

}  // namespace

bool is_temp_bundle_path(const fs::path& p) {
  // Lower case and one kind of slash let a single search match both styles. "/tmp/_MEI12/a"
  // matches, while "/tmp/my_mei/a" does not, as the separator must stand right before the
  // underscore.
  std::string s = util::to_lower(p.string());
  std::replace(s.begin(), s.end(), '/', '\\');
  return s.find("\\_mei") != std::string::npos;
}

fs::path resolve_db_settings_path(const ConfigEnv& env) {
  return env.development ? resolve_development(env) : resolve_packaged(env);
}

std::optional<fs::path> ensure_db_settings_persistent(const ConfigEnv& env) {
  if (env.development || env.user_settings_file().empty()) return std::nullopt;
  return resolve_packaged(env);
}

}  // namespace qorvel::config

/*
 * Finds the Firebird client library, loads it and resolves its functions. On the first call fb_api
 * collects the search places, turns them into an ordered list of candidates, and takes the first
 * file that opens and has every function needed. The result is kept for the whole process, so
 * later calls only take a lock and return it. A failed load throws and keeps nothing, so the next
 * call searches again.
 */
#include "db/fb_loader.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "db/fb_api.h"
#include "platform/c_locale.h"
#include "platform/library.h"
#include "platform/platform.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::db {

const char* const kFbClientHint =
    "64-bit Firebird istemcisini kurun (örn. Debian/Ubuntu: apt install libfbclient2 "
    "firebird3.0-server-core → /usr/lib/x86_64-linux-gnu/libfbclient.so.2; ya da Firebird kurulumunda "
    "/opt/firebird/lib/libfbclient.so) veya Qorvel kurulumunda firebird/libfbclient.so olduğundan emin "
    "olun. 32-bit (i386) istemci Qorvel ile çalışmaz. İsterseniz FB_CLIENT ortam değişkenine "
    "libfbclient.so yolunu verin.";

const char* const kFbClientTip =
    "İpucu: 64-bit Firebird Client kurulu olmalı (Debian/Ubuntu: apt install libfbclient2 "
    "firebird3.0-server-core → /usr/lib/x86_64-linux-gnu/libfbclient.so.2). 32-bit (i386) sürüm "
    "Qorvel ile çalışmaz.";

namespace {

constexpr const char* kLibName = "libfbclient.so";

// Tells a library path from a folder: "libfbclient.so" and "libfbclient.so.2" are libraries,
// "/opt/firebird" is not.
bool is_library_name(const std::string& value) {
  std::string name = util::to_lower(fs::path(value).filename().string());
  return util::ends_with(name, ".so") || name.find(".so.") != std::string::npos;
}

bool is_dir(const fs::path& p) {
  std::error_code ec;
  // With the error code an unreadable path gives false instead of throwing.
  return fs::is_directory(p, ec);
}

// libfbclient.so first, then its versioned names in name order.
std::vector<fs::path> libraries_in(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  if (folder.empty() || !is_dir(folder)) return found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (util::starts_with(name, kLibName)) found.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the choice repeatable, and the shorter
  // "libfbclient.so" comes before "libfbclient.so.2".
  std::sort(found.begin(), found.end());
  return found;
}

// Keeps the first place of a path, so order means priority. "/a/./b" and "/a/b" count as one;
// links are not followed.
void add(std::vector<fs::path>& out, const fs::path& p) {
  fs::path norm = p.lexically_normal();
  if (std::find(out.begin(), out.end(), norm) == out.end()) out.push_back(norm);
}

// Where a client's messages file says its Firebird root is.
std::optional<fs::path> firebird_root_of(const fs::path& library) {
  // For /opt/firebird/lib/libfbclient.so the messages file is looked for in /opt/firebird/lib,
  // then in /opt/firebird.
  fs::path dir = library.parent_path();
  std::error_code ec;
  if (fs::is_regular_file(dir / "firebird.msg", ec)) return dir;
  if (dir.filename() == "lib" && fs::is_regular_file(dir.parent_path() / "firebird.msg", ec))
    return dir.parent_path();
  return std::nullopt;
}

// Returns an empty text on success, or names the first function missing. The pointers found before
// that stay set, but a later candidate that succeeds overwrites them all.
std::string resolve_api(const platform::Library& lib, FbApi& api) {
#define QORVEL_FB_RESOLVE(n)                                          \
  api.n = reinterpret_cast<decltype(&::n)>(lib.symbol(#n));           \
  if (!api.n) return std::string(#n) + " işlevi istemcide bulunamadı";
  QORVEL_FB_FUNCS(QORVEL_FB_RESOLVE)
#undef QORVEL_FB_RESOLVE
  return "";
}

// Two separate locks: one guards loading and api, the other is lent out for attaching, so asking
// for the functions does not wait for another thread's attach.
struct LoadedClient {
  std::mutex mutex;
  std::mutex attach;
  std::optional<FbApi> api;
};

LoadedClient& loaded_client() {
  static LoadedClient state;  // process-wide: the library is loaded once and never unloaded
  return state;
}

}  // namespace

std::vector<fs::path> default_fb_system_paths() {
  return {"/opt/firebird/lib/libfbclient.so.2",         "/opt/firebird/lib/libfbclient.so",
          "/usr/lib/x86_64-linux-gnu/libfbclient.so.2", "/usr/lib64/libfbclient.so.2",
          "/usr/lib/libfbclient.so.2",                  "/usr/local/lib/libfbclient.so.2",
          "/usr/lib/i386-linux-gnu/libfbclient.so.2"};
}

FbClientSearch current_fb_client_search() {
  FbClientSearch s;
  s.fb_client = platform::env("FB_CLIENT").value_or("");
  s.firebird = platform::env("FIREBIRD").value_or("");
  s.resource_dir = platform::resource_dir();
  s.executable_dir = platform::executable_dir();
  if (platform::is_development_build()) s.project_root = platform::project_root();
  s.system_paths = default_fb_system_paths();
  return s;
}

// Lists paths by priority: the environment's choice, the program's own folders, the project's
// folders, then the system paths. Those from the environment and the system may not exist;
// load_first_fb_client skips such entries.
std::vector<fs::path> fb_client_candidates(const FbClientSearch& search) {
  std::vector<fs::path> out;
  std::string given = util::trim(search.fb_client);
  // FIREBIRD is looked at only when FB_CLIENT is blank.
  if (given.empty()) given = util::trim(search.firebird);
  if (!given.empty()) {
    if (is_library_name(given)) {
      add(out, given);
    } else {
      // For a given folder /opt/firebird this adds /opt/firebird/lib/libfbclient.so, then
      // /opt/firebird/libfbclient.so.
      add(out, fs::path(given) / "lib" / kLibName);
      if (is_dir(given)) add(out, fs::path(given) / kLibName);
    }
  }
  std::vector<fs::path> folders;
  for (const fs::path& base : {search.resource_dir, search.executable_dir}) {
    if (base.empty()) continue;
    folders.push_back(base);
    folders.push_back(base / "firebird");
  }
  if (!search.project_root.empty()) {
    folders.push_back(search.project_root / "vendor" / "firebird");
    folders.push_back(search.project_root / "dist" / "firebird");
  }
  for (const fs::path& folder : folders)
    for (const fs::path& lib : libraries_in(folder)) add(out, lib);
  for (const fs::path& p : search.system_paths) add(out, p);
  return out;
}

// The open callback returns an empty text for success and the reason otherwise; the last reason
// ends up in the error thrown.
std::string load_first_fb_client(const std::vector<fs::path>& candidates, int process_bits,
                                  const std::function<std::string(const std::string&)>& open) {
  // Once a file of the wrong width was met, the system's own search is not tried.
  bool wrong_width = false;
  std::string last_error;
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) continue;
    int bits = platform::elf_class(candidate);
    // A width of 0 does not count as a mismatch, so such a file still goes to open.
    if (bits != 0 && bits != process_bits) {
      wrong_width = true;
      continue;
    }
    // The client uses FIREBIRD to find its root, so it must be set before the library is opened. A
    // value already present is kept.
    if (!platform::env("FIREBIRD"))
      if (auto root = firebird_root_of(candidate)) platform::set_env("FIREBIRD", root->string());
    std::string error = open(candidate.string());
    if (error.empty()) return candidate.string();
    last_error = error;
  }
  // The system's own search; its failure only means that nothing was found.
  if (!wrong_width && open(std::string(kLibName) + ".2").empty()) return std::string(kLibName) + ".2";
  std::string detail = !last_error.empty() ? last_error
                       : wrong_width       ? "yalnızca uyumsuz (32/64-bit) fbclient.dll bulundu"
                                           : "fbclient.dll bulunamadı";
  throw RuntimeError("Firebird istemci yüklenemedi: " + detail + "\n" + kFbClientHint);
}

void ensure_fb_client() { (void)fb_api(); }

std::mutex& fb_attach_mutex() { return loaded_client().attach; }

// The lock is held through the whole load, so threads that arrive together load once. The
// reference stays valid because api is never reset.
const FbApi& fb_api() {
  LoadedClient& state = loaded_client();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.api) return *state.api;
  // Filled locally and stored only after the load succeeded, so state.api never holds a partial
  // table.
  FbApi api;
  const platform::CLocaleScope c_locale;  // whatever the client reads as it loads, as at attach
  load_first_fb_client(fb_client_candidates(current_fb_client_search()), platform::process_bits(),
                       [&api](const std::string& path) {
                         platform::Library lib(path);
                         if (!lib.handle()) return lib.error();
                         return resolve_api(lib, api);
                       });
  state.api = api;
  return *state.api;
}

}  // namespace qorvel::db

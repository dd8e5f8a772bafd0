/*
 * Answers questions about folders, host, user and ELF files from environment variables, the passwd
 * entry, /proc and the file itself, with a fallback or an empty answer where a source fails. The
 * resource folders hang on one test, whether the executable lies under the compiled-in build
 * folder, so project_root, build_root and resource_dir switch together.
 */
#include "platform/platform.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "util/text.h"

#ifndef QORVEL_SOURCE_DIR
#define QORVEL_SOURCE_DIR ""
#endif
#ifndef QORVEL_BINARY_DIR
#define QORVEL_BINARY_DIR ""
#endif

namespace qorvel::platform {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

// The final 1 makes setenv replace a value that is already set.
void set_env(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

fs::path home_dir() {
  if (auto h = env("HOME"); h && !h->empty()) return *h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return fs::current_path();
}

std::vector<fs::path> firebird_example_dirs() {
  const char* const wolvox[] = {"Wolvox9/Database_FB", "Wolvox8/Database_FB", "Wolvox9/Database",
                                "Wolvox8/Database"};
  std::vector<fs::path> out;
  for (const char* w : wolvox) {
    std::string windows = std::string("C:\\AKINSOFT\\") + w;
    for (char& c : windows)
      if (c == '/') c = '\\';
    out.emplace_back(windows);
  }
  for (const char* w : wolvox) out.push_back(home_dir() / ".wine" / "drive_c" / "AKINSOFT" / w);
  for (const char* d : {"/var/lib/firebird/5.0/data", "/var/lib/firebird/4.0/data",
                        "/var/lib/firebird/3.0/data", "/var/lib/firebird/data", "/srv/firebird"})
    out.emplace_back(d);
  return out;
}

fs::path app_data_dir() {
  for (const char* name : {"APPDATA", "XDG_DATA_HOME"})
    if (auto v = env(name)) {
      std::string trimmed = util::trim(*v);
      // A blank APPDATA falls through to XDG_DATA_HOME, and a blank one there to the home folder.
      if (!trimmed.empty()) return trimmed;
    }
  return home_dir() / ".local" / "share";
}

fs::path executable_path() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  // A failed read gives an empty path; executable_dir is then empty too, and is_development_build
  // answers false.
  return ec ? fs::path() : p;
}

fs::path executable_dir() { return executable_path().parent_path(); }

namespace {
// Compares path text only. Against "/b", "/b/bin" gives "bin" and is inside, "/b" itself gives "."
// and also counts, while "/b2" gives "../b2" and is outside.
bool is_within(const fs::path& inner, const fs::path& outer) {
  if (outer.empty()) return false;
  auto rel = inner.lexically_relative(outer);
  return !rel.empty() && *rel.begin() != "..";
}
}  // namespace

bool is_development_build() {
  std::string bin = QORVEL_BINARY_DIR;
  if (bin.empty()) return false;
  // /proc/self/exe shows a resolved path, so symlinks in the build folder must be resolved as well
  // or the two would not match.
  return is_within(executable_dir(), fs::weakly_canonical(bin));
}

fs::path project_root() { return is_development_build() ? fs::path(QORVEL_SOURCE_DIR) : fs::path(); }

fs::path build_root() { return is_development_build() ? fs::path(QORVEL_BINARY_DIR) : fs::path(); }

fs::path installed_resource_dir(const fs::path& exe_dir) {
  if (exe_dir.filename() != "bin") return exe_dir;
  fs::path shared = exe_dir.parent_path() / "share" / "qorvel";
  std::error_code ec;
  return fs::is_directory(shared, ec) ? shared : exe_dir;
}

fs::path resource_dir() {
  return is_development_build() ? project_root() : installed_resource_dir(executable_dir());
}

std::string host_name() {
  char buf[256] = {};
  // Holding back one byte keeps the zeroed buffer terminated even if a long name is cut.
  if (::gethostname(buf, sizeof buf - 1) == 0) return buf;
  return {};
}

std::string computer_name() {
  if (auto v = env("COMPUTERNAME"); v && !v->empty()) return *v;
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) == 0 && buf[0]) return buf;
  return "localhost";
}

std::string user_name() {
  if (auto v = env("USERNAME"); v && !v->empty()) return *v;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
  if (auto v = env("USER"); v && !v->empty()) return *v;
  return "user";
}

int elf_class(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[5] = {};
  // Four magic bytes and the class byte; a shorter file counts as no ELF file.
  if (!in.read(reinterpret_cast<char*>(head), 5)) return 0;
  if (head[0] != 0x7f || head[1] != 'E' || head[2] != 'L' || head[3] != 'F') return 0;
  if (head[4] == 1) return 32;
  if (head[4] == 2) return 64;
  return 0;
}

int process_bits() { return static_cast<int>(sizeof(void*) * 8); }

}  // namespace qorvel::platform

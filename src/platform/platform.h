#pragma once
// Facilities that differ between Windows and Linux. Callers never ask which
// system they run on; this layer answers with the Linux form.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qorvel::platform {

namespace fs = std::filesystem;

// Environment variable; absent when unset (an empty value counts as set).
std::optional<std::string> env(const char* name);
void set_env(const char* name, const std::string& value);

// Per-user application-data folder: APPDATA, else $XDG_DATA_HOME, else
// ~/.local/share; each variable trimmed, a blank one counting as unset. The
// one resolution for the settings file, the store and every record folder.
fs::path app_data_dir();
fs::path home_dir();

// Folder and file name of the running executable (/proc/self/exe).
fs::path executable_path();
fs::path executable_dir();
// True when the executable runs from a build tree of the source checkout.
bool is_development_build();
// Source tree root of a development build (compiled in), else empty.
fs::path project_root();
// Build tree of a development build, where generated resources lie, else empty.
fs::path build_root();
// Where read-only resources ship: the project root in a development build,
// else installed_resource_dir(executable_dir()).
fs::path resource_dir();
// "<prefix>/share/qorvel" for an executable in "<prefix>/bin" when that folder
// exists (the installed layout, wherever the prefix lies), else `exe_dir`.
fs::path installed_resource_dir(const fs::path& exe_dir);

// Folders where a store's Firebird databases usually lie, best first: the
// Wolvox folders of a Windows installation, the same folders under the default
// Wine prefix, then the data folders of Linux Firebird servers. Existing or not.
std::vector<fs::path> firebird_example_dirs();

// The machine's network (host) name; empty when unknown.
std::string host_name();
// COMPUTERNAME / USERNAME when set, else the host name and the login name.
std::string computer_name();
std::string user_name();

// ELF class of a shared library file: 32 or 64; 0 when not an ELF file or unreadable.
int elf_class(const fs::path& file);
// Processor width of this program: 32 or 64.
int process_bits();

}  // namespace qorvel::platform

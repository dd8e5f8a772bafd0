#pragma once
// Finding and loading the Firebird client library (libfbclient.so) once per run.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qorvel::db {

namespace fs = std::filesystem;

// Everything the candidate list depends on, so that it can be built from fixtures.
struct FbClientSearch {
  std::string fb_client;  // FB_CLIENT ("" when unset)
  std::string firebird;   // FIREBIRD ("" when unset)
  fs::path resource_dir;
  fs::path executable_dir;
  fs::path project_root;  // empty outside a development build
  std::vector<fs::path> system_paths;
};

// The usual places of distribution and tarball installs.
std::vector<fs::path> default_fb_system_paths();
// The search of this process: environment, program folders, system places.
FbClientSearch current_fb_client_search();

// Candidate files in the order they are tried, duplicates removed (first kept).
std::vector<fs::path> fb_client_candidates(const FbClientSearch& search);

// Tries the candidates that exist as files, skipping those of the wrong ELF
// class; falls back to the plain library name when no candidate was tried and
// none had the wrong width. open() returns "" on success, else the load error.
// Returns the path or name that loaded; throws RuntimeError with the user's hint.
std::string load_first_fb_client(const std::vector<fs::path>& candidates, int process_bits,
                                 const std::function<std::string(const std::string&)>& open);

// Loads the client for this process once; throws RuntimeError when none loads.
void ensure_fb_client();

extern const char* const kFbClientHint;
// The settings window's tip after a connection test failed on the client library.
extern const char* const kFbClientTip;

}  // namespace qorvel::db

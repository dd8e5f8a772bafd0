#pragma once
// A private folder for the fuzz targets that read real files, and the check
// that the limited JSON reader agrees with the library on small texts.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "../parser/fuzz_check.h"
#include "util/json_file.h"

inline const std::filesystem::path& fuzz_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::path("/dev/shm") / ("qorvel_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Below 64 bytes no text can pass the nesting limit: both readers must agree.
inline void check_json_reader(std::string_view text) {
  auto mine = qorvel::util::parse_json_limited(text);
  if (text.size() >= 64) return;
  qorvel::util::Json theirs;
  bool ok = true;
  try {
    theirs = qorvel::util::Json::parse(text.begin(), text.end());
  } catch (const qorvel::util::Json::exception&) {
    ok = false;
  }
  FUZZ_CHECK(ok == mine.has_value());
  if (ok) FUZZ_CHECK(theirs.dump() == mine->dump());
}

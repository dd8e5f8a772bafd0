#pragma once
// Property checks of the fuzz targets: a failed one aborts with a message.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(cond)                                                   \
  do {                                                                     \
    if (!(cond)) {                                                         \
      std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                        \
    }                                                                      \
  } while (0)

namespace fuzz {

// A written number: optional "-", digits, optionally "." and digits; never an exponent.
inline bool plain_decimal(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  size_t d = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == d) return false;
  if (i == s.size()) return true;
  if (s[i] != '.') return false;
  size_t f = ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i > f && i == s.size();
}

}  // namespace fuzz

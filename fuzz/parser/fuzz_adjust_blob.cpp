// adjust_blob_totals on any bytes. Only number texts change: with digits,
// signs, points, commas and exponent letters taken out, input and output read
// the same; and no written number uses an exponent.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "parser/bekleme_blob.h"

namespace {

std::string skeleton(std::string_view s) {
  std::string out;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == ',' || c == 'e' ||
          c == 'E'))
      out += c;
  return out;
}

size_t exponent_letters(std::string_view s) {
  size_t n = 0;
  for (size_t i = 1; i < s.size(); ++i)
    if ((s[i] == 'e' || s[i] == 'E') && s[i - 1] >= '0' && s[i - 1] <= '9') ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  auto amount = [&](size_t at) {
    uint32_t v = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                 uint32_t(data[at + 3]) << 24;
    return (double(v) - 1e8) / 100.0;
  };
  double old_total = amount(0), new_total = amount(4);
  std::string_view text(reinterpret_cast<const char*>(data + 8), size - 8);
  auto out = qorvel::parser::adjust_blob_totals(text, old_total, new_total);
  FUZZ_CHECK(out.has_value());
  FUZZ_CHECK(skeleton(*out) == skeleton(text));
  FUZZ_CHECK(exponent_letters(*out) <= exponent_letters(text));
  return 0;
}

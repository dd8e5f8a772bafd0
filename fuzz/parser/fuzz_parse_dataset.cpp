// parse_dataset and the separator detection on any bytes: never an exception,
// every key of [A-Z0-9_], values trimmed, and 0x02 and "^B" read exactly as
// if each had been replaced by one space beforehand.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "parser/dataset.h"

namespace {

std::string spaced(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '^' && i + 1 < s.size() && s[i + 1] == 'B') {
      out += ' ';
      ++i;
    } else {
      out += s[i] == '\x02' ? ' ' : s[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto products = qorvel::parser::parse_dataset(text);
  for (const auto& p : products) {
    FUZZ_CHECK(p.raw && !p.raw->empty());
    FUZZ_CHECK(!p.birimi.empty());
    for (auto [key, value] : *p.raw) {
      FUZZ_CHECK(!key.empty());
      for (char c : key)
        FUZZ_CHECK((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
      FUZZ_CHECK(value.empty() || (value.front() != ' ' && value.back() != ' '));
    }
    (void)qorvel::parser::product_line_total(p);
    (void)p.lookup_code();
  }
  FUZZ_CHECK(products == qorvel::parser::parse_dataset(spaced(text)));
  auto sep = qorvel::parser::detect_dataset_separator(text);
  FUZZ_CHECK(sep == "\x02" || sep == "^B" || sep == "\r\n");
  return 0;
}

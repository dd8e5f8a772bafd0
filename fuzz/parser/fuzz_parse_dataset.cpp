// parse_dataset and the separator detection on any bytes: never an exception,
// every key of [A-Z0-9_], values trimmed.
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "parser/dataset.h"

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
  auto sep = qorvel::parser::detect_dataset_separator(text);
  FUZZ_CHECK(sep == "\x02" || sep == "^B" || sep == "\r\n");
  return 0;
}

// GENEL_BLOB tags: reading and rewriting any bytes. The rewrite keeps the
// tag structure, and every body it writes is a plain decimal number.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "parser/iskonto.h"

namespace {

using namespace qorvel::parser;

constexpr const char* kWritten[] = {"GENEL_TOPLAM", "TOPLAM", "TOPLAM_GENEL", "KALAN", "TOPLAM_ALT",
                                    "TOPLAM_ARA",   "TOPLAM_ISK", "KDV", "KDV_TUTARI"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first four bytes set the discount and the products; the rest is the text to rewrite.
  if (size < 4) return 0;
  AltIskonto isk;
  // The rate stays in 0 to 100: byte 100 gives factor 0, bytes 0 and 101 both give factor 1.
  isk.oran = data[0] % 101;
  isk.factor = 1 - isk.oran / 100;
  isk.slot = data[1] % 5;
  std::vector<BeklemeProduct> products(data[2] % 4);
  for (size_t i = 0; i < products.size(); ++i) {
    products[i].kdv_orani = (i * 10) % 30;
    // Prices are large on purpose of the last check: byte 0 gives 1e15, 2e15 and 3e15, sizes that
    // default float formatting would print with an exponent.
    products[i].kpb_kdv_dahilfy = 1e15 / (1 + data[3]) * double(i + 1);
    products[i].kpb_kdv_dahiltutar = products[i].kpb_kdv_dahilfy * 0.97;
  }
  std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  auto before = parse_genel_blob_tags(text);
  auto out = rewrite_genel_blob(text, isk, products);
  FUZZ_CHECK(out.has_value());
  auto after = parse_genel_blob_tags(*out);
  FUZZ_CHECK(before.size() == after.size());
  // With equal sizes, finding each earlier name again means the rewrite neither dropped nor added
  // a name.
  for (const auto& [name, body] : before) FUZZ_CHECK(after.count(name) == 1);
  // A name absent from the text is skipped, since the rewrite need not add it.
  for (const char* name : kWritten)
    if (auto it = after.find(name); it != after.end()) FUZZ_CHECK(fuzz::plain_decimal(it->second));
  (void)detect_alt_iskonto(std::nullopt, products, text);
  return 0;
}

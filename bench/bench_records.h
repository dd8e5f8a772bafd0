#pragma once
// The pending records the transfer benchmarks run on: three product lines
// each, cards spread over the seeded store's S-001 .. S-020 and A-100.
#include <cstdint>

#include "invoice_fixture.h"

namespace qorvel::bench {

inline db::BeklemeRow three_line_record(int64_t key) {
  using namespace qorvel::invoice::testing;
  const int i = static_cast<int>(key % 20);
  return bekleme(key, "C001", {numbered(i + 1), numbered((i + 7) % 20 + 1), elma(2)});
}

}  // namespace qorvel::bench

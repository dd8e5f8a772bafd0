#pragma once
// The pending records the transfer benchmarks run on: three product lines
// each, cards spread over the seeded store's S-001 .. S-020 and A-100, or over
// the cards a sample store was read for.
#include <cstdint>
#include <string>
#include <vector>

#include "invoice_fixture.h"
#include "store_cards.h"

namespace qorvel::bench {

inline db::BeklemeRow three_line_record(int64_t key) {
  using namespace qorvel::invoice::testing;
  const int i = static_cast<int>(key % 20);
  return bekleme(key, "C001", {numbered(i + 1), numbered((i + 7) % 20 + 1), elma(2)});
}

inline db::BeklemeRow three_line_record(int64_t key, const std::vector<StoreCard>& cards,
                                        const std::string& carikodu) {
  const size_t n = cards.size(), i = static_cast<size_t>(key) % n;
  invoice::testing::ProductSpec third = cards[(i + 13) % n].product;
  third.miktar = 2;
  third.dahiltutar = third.dahilfy * 2;
  return invoice::testing::bekleme(key, carikodu, {cards[i].product, cards[(i + 7) % n].product, third});
}

// The record as a full row of BEKLEME_LISTESI, written by `recorder`.
inline db::BeklemeFullRecord pending_full_record(const db::BeklemeRow& r, const std::string& recorder) {
  return {{"BLKODU", db::Value(r.blkodu)},       {"BEKLEME_ADI", db::Value(r.bekleme_adi)},
          {"CARIKODU", db::Value(r.carikodu)},   {"UNVANI", db::Value(r.unvani)},
          {"TOPLAM", db::Value(r.toplam)},       {"DATASET", db::Value(r.dataset.value_or(""))},
          {"SUBE_KODU", db::Value(r.sube_kodu)}, {"KAYDEDEN", db::Value(recorder)}};
}

}  // namespace qorvel::bench

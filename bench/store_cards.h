#pragma once
// Cards picked across a sample store's whole catalogue, so that an invoice's
// lookups and stock moves reach pages all over it rather than the first few.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "db/connection.h"
#include "invoice_fixture.h"

namespace qorvel::bench {

struct StoreCard {
  invoice::testing::ProductSpec product;
  int64_t blkodu = 0;
};

// `count` cards evenly spread over the catalogue, bought ones with their
// barcode stored in its plain form (keys 2, 12, 22 … in the sample catalogue),
// each with a quantity of 1 to 3.
inline std::vector<StoreCard> spread_cards(db::Connection& con, int count) {
  const int64_t cards = con.execute("SELECT MAX(BLKODU) FROM STOK").rows.at(0).at(0).as_int();
  const int64_t step = std::max<int64_t>(10, cards / count / 10 * 10);
  auto read = con.prepare("SELECT STOKKODU, BARKODU, STOK_ADI, KDV_ORANI, SATIS_FIYATI_1 FROM STOK WHERE BLKODU = ?");
  std::vector<StoreCard> out;
  for (int i = 0; i < count; ++i) {
    const int64_t key = 2 + i * step;
    db::ResultSet rs = read->execute({key});
    const db::Row& r = rs.rows.at(0);
    const double miktar = 1.0 + static_cast<double>(i % 3);
    const double fiyat = r[4].as_double();
    out.push_back({{r[0].as_text(), r[1].as_text(), r[2].as_text(), miktar, r[3].as_double(), fiyat, fiyat * miktar},
                   key});
  }
  return out;
}

inline std::vector<invoice::testing::ProductSpec> products_of(const std::vector<StoreCard>& cards) {
  std::vector<invoice::testing::ProductSpec> out;
  for (const auto& c : cards) out.push_back(c.product);
  return out;
}

}  // namespace qorvel::bench

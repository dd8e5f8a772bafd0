/*
 * Checks how the product blocks of a parsed DATASET text become partial product lines.
 */
#include "invoice/partial_lines.h"

#include <gtest/gtest.h>

using namespace qorvel;

TEST(PartialLines, CopiesTheProductAndTakesTheVatIncludedLineTotal) {
  // The literal is split before a B because a hex escape would take that letter as another digit.
  const std::string text =
      "<[ProductList]>[RecNo1]\x02" "BLKODU=1\x02STOKKODU=A1\x02" "BARKODU=869\x02STOK_ADI=Çay\x02MIKTARI=2\x02"
      "KPB_KDV_DAHILFY=12,5\x02[RecNo2]\x02" "BLKODU=2\x02STOKKODU=B2\x02MIKTARI=3\x02KPB_KDV_DAHILTUTAR=40\x02"
      "</[ProductList]>";
  auto lines = invoice::product_dicts_from_bekleme(parser::parse_dataset(text));
  ASSERT_EQ(lines.size(), 2u);
  // Without a line total it is worked out: 2 × 12,5 = 25. The second block's 40 is taken as given,
  // and its absent barcode and name become empty text.
  EXPECT_EQ(lines[0], (archive::PartialProductLine{1, "A1", "869", "Çay", 2.0, 25.0}));
  EXPECT_EQ(lines[1], (archive::PartialProductLine{2, "B2", "", "", 3.0, 40.0}));
}

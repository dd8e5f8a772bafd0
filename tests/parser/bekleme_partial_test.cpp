/*
 * Tests splitting a pending record: some of its products leave and the rest stay behind. A
 * five-product text is parsed into the live list, products are picked from it by number, and the
 * planner must return the new text, totals, note and blobs, or throw ValueError. Matching
 * transferred products to live ones and wording the note are tested on their own.
 */
#include "parser/bekleme_partial.h"

#include <gtest/gtest.h>

#include "parser/iskonto.h"
#include "util/errors.h"

using namespace qorvel::parser;

namespace {

// The name holds a literal ^B although the fields end in line breaks, so taking ^B for a separator
// would break it. With quantity 1, price and line total are the same number.
std::string block(int n, const std::string& code, double total) {
  std::string t = std::to_string(int(total));
  return "[RecNo" + std::to_string(n) + "]\r\nBLKODU=" + std::to_string(n) + "\r\nSTOKKODU=" +
         code + "\r\nSTOK_ADI=URUN^B" + code + "\r\nMIKTARI=1\r\nKDV_ORANI=0\r\nKPB_KDV_DAHILFY=" +
         t + "\r\nKPB_KDV_DAHILTUTAR=" + t + "\r\n";
}

std::string five_blocks() {
  std::string s = "<[ProductList]>\r\n";
  for (int i = 1; i <= 5; ++i) s += block(i, "S" + std::to_string(i), 200);
  return s + "</[ProductList]>";
}

// Number r is element r - 1, so the list must be in its parsed order and r must lie between 1 and
// its size.
std::vector<BeklemeProduct> pick(const std::vector<BeklemeProduct>& all, std::vector<int> recs) {
  std::vector<BeklemeProduct> out;
  for (int r : recs) out.push_back(all[size_t(r - 1)]);
  return out;
}

}  // namespace

TEST(ResolveTransferred, MatchesByCodeBarcodeQuantityInOrder) {
  auto live = parse_dataset(
      "[RecNo1] STOKKODU=a MIKTARI=1 [RecNo2] STOKKODU=A MIKTARI=1 [RecNo3] STOK_ADI=X "
      "[RecNo4] BARKODU=8 MIKTARI=2");
  BeklemeProduct code;
  // Blanks and letter case are ignored: " A " matches both a and A.
  code.stok_kodu = " A ";
  code.rec_no = 2;
  BeklemeProduct unnamed;
  unnamed.stok_adi = "X";
  BeklemeProduct bar;
  bar.barkodu = "8";
  bar.miktari = 2.0004;
  auto got = resolve_transferred(live, {code, code, unnamed, bar});
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].rec_no, 2);  // its own block first
  EXPECT_EQ(got[1].rec_no, 1);  // then the first identical line not yet taken
  EXPECT_EQ(got[2].rec_no, 3);
  EXPECT_EQ(got[3].rec_no, 4);
  try {
    // Two live lines carry this code and each is taken once, so the third request finds nothing.
    resolve_transferred(live, {code, code, code});
    FAIL();
  } catch (const qorvel::ValueError& e) {
    EXPECT_STREQ(e.what(),
                 "Kalan beklemede ürün bulunamadı: A (RecNo 2). Liste yenilenmeden tekrar "
                 "parçalanamaz.");
  }
  EXPECT_THROW(resolve_transferred(live, {BeklemeProduct{}}), qorvel::ValueError);
}

TEST(PartialFisNotu, StampRules) {
  struct Case {
    std::optional<std::string> old;
    std::string fatura;
    std::string want;
  };
  const std::string stamp = "kısmi: GR0144 (3 ürün) · kalan 5";
  // An earlier full-invoice stamp gives way to the new one, while a note already holding this
  // invoice's partial stamp stays as it is, so repeating the step adds nothing. A note of 181
  // characters is dropped.
  const Case cases[] = {
      {std::nullopt, "GR0144", stamp},
      {"  ", "GR0144", stamp},
      {"Faturalandı: GR0100", "GR0144", stamp},
      {"önce kısmi: GR0144 (1 ürün)", "GR0144", "önce kısmi: GR0144 (1 ürün)"},
      {"müşteri bekliyor ", "GR0144", "müşteri bekliyor · " + stamp},
      {std::string(181, 'x'), "GR0144", stamp},
      {"not", "", "not · kısmi: ? (3 ürün) · kalan 5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(build_partial_fis_notu(c.old, c.fatura, 3, 5), c.want) << c.old.value_or("-");
}

TEST(PlanPartialUpdate, SurgicalRewriteOfTheRemainingBlocks) {
  std::string stored = five_blocks();
  auto all = parse_dataset(stored);
  // Keys in lower or mixed case must still be found, and the stored text comes from this row
  // because the call passes none.
  FullRowTexts row = {{"dataset", stored}, {"Odeme_Blob", "NAKIT=1000"}, {"FIS_NOTU", "eski"}};
  auto plan = plan_partial_bekleme_update(42, all, pick(all, {2, 4}), 1000, std::nullopt, &row,
                                          "GR0144");
  EXPECT_EQ(plan.blkodu, 42);
  EXPECT_EQ(plan.dataset, "<[ProductList]>\r\n" + block(1, "S1", 200) + block(2, "S3", 200) +
                              block(3, "S5", 200) + "</[ProductList]>");
  ASSERT_EQ(plan.remaining.size(), 3u);
  EXPECT_EQ(plan.remaining[1].stok_kodu, "S3");
  EXPECT_EQ(plan.remaining[2].rec_no, 3);
  EXPECT_EQ(plan.old_total, 1000);
  EXPECT_EQ(plan.new_total, 600);
  EXPECT_EQ(plan.transferred_count, 2);
  EXPECT_EQ(plan.remaining_count, 3);
  EXPECT_EQ(plan.fis_notu, "eski · kısmi: GR0144 (2 ürün) · kalan 3");
  // odeme_blob stays null, and a null leaves the column untouched on update, so clearing needs its
  // own flag.
  EXPECT_TRUE(plan.clear_odeme_blob);
  EXPECT_EQ(plan.odeme_blob, std::nullopt);
  EXPECT_EQ(plan.genel_blob, std::nullopt);
  EXPECT_FALSE(plan.delete_record);
  EXPECT_EQ(plan.dataset_mode, "surgical");
  EXPECT_EQ(plan.separator, "\r\n");
}

TEST(PlanPartialUpdate, DocumentDiscountStaysOnTheRemainingProducts) {
  std::string stored = five_blocks();
  auto all = parse_dataset(stored);
  // The old amounts belong together: 10 % of 1000 is 100, leaving 900. The rate is kept, and
  // amount and total are worked out again from the remaining products.
  FullRowTexts row = {
      {"GENEL_BLOB", "<[ISK_1_ORAN]>10</[ISK_1_ORAN]><[ISK_1]>100</[ISK_1]>"
                     "<[GENEL_TOPLAM]>900</[GENEL_TOPLAM]>"},
      {"ODEME_BLOB", std::nullopt}};
  auto plan = plan_partial_bekleme_update(7, all, pick(all, {1}), 900, "", &row, "F1", stored);
  EXPECT_EQ(plan.old_total, 900);
  EXPECT_EQ(plan.new_total, 720);  // 800 less 10 %
  EXPECT_FALSE(plan.clear_odeme_blob);
  EXPECT_EQ(plan.fis_notu, "kısmi: F1 (1 ürün) · kalan 4");
  EXPECT_EQ(plan.genel_blob, "<[ISK_1_ORAN]>\r\n10\r\n</[ISK_1_ORAN]><[ISK_1]>\r\n80\r\n</[ISK_1]>"
                             "<[GENEL_TOPLAM]>\r\n720\r\n</[GENEL_TOPLAM]>");
}

TEST(PlanPartialUpdate, LastPieceAndRefusals) {
  std::string stored = five_blocks();
  auto all = parse_dataset(stored);
  // Deleting needs neither row nor stored text. The old total, not given, is summed from the
  // products: 5 x 200.
  auto plan = plan_partial_bekleme_update(9, all, all, std::nullopt, std::nullopt, nullptr);
  EXPECT_TRUE(plan.delete_record);
  EXPECT_EQ(plan.dataset_mode, "delete");
  EXPECT_EQ(plan.dataset, "");
  EXPECT_EQ(plan.new_total, 0);
  EXPECT_EQ(plan.transferred_count, 5);
  EXPECT_EQ(plan.remaining_count, 0);
  EXPECT_EQ(plan.old_total, 1000);

  // Takes one product so that others remain and the stored text is needed; with a null row,
  // dataset is its only source.
  auto fails_with = [&](std::optional<std::string_view> dataset,
                        const std::vector<BeklemeProduct>& live, const std::string& want) {
    try {
      plan_partial_bekleme_update(9, live, pick(live, {1}), std::nullopt, std::nullopt, nullptr, "",
                                  dataset);
      ADD_FAILURE() << want;
    } catch (const qorvel::ValueError& e) {
      EXPECT_EQ(e.what(), want);
    }
  };
  const std::string unreadable =
      "Orijinal DATASET okunamadı — Wolvox uyumlu cerrahi parçalama yapılamaz. Sparse serialize "
      "kullanılmaz (hızlı satış kaydı siler).";
  fails_with(std::nullopt, all, unreadable);
  fails_with("[RecNo1] BLKODU=1 STOKKODU=S1 [RecNo2] BLKODU=2 STOKKODU=S2", all, unreadable);
  std::string broken = stored;
  broken.replace(broken.find("BLKODU=3"), 8, "BLKOD=3");
  fails_with(broken, parse_dataset(broken),
             "DATASET RecNo/BLKODU senkron hatası: RecNo3 bloğunda BLKODU= yok.");
  std::string doubled = stored;
  // Marker and BLKODU change together, so the block still agrees with itself. Cutting number 1
  // then takes two blocks and leaves three of five where four are expected.
  doubled.replace(doubled.find("[RecNo3]"), 8, "[RecNo1]");
  doubled.replace(doubled.find("BLKODU=3"), 8, "BLKODU=1");
  fails_with(doubled, parse_dataset(doubled),
             "Cerrahi DATASET ürün sayısı uyuşmuyor (beklenen=4, parse=3).");
  // Products whose numbers do not belong to the stored list would cut the wrong block.
  fails_with(stored, renumber_products({all[1], all[0], all[2], all[3], all[4]}),
             "Cerrahi DATASET kalan ürünlerle uyuşmuyor (RecNo 1).");
}

/*
 * Checks the discount arithmetic from single lines up to the document. Products are built in
 * memory, priced by line_pricing, and summed by compute_iskonto_totals, whose result vat_by_rate
 * then splits by VAT rate. The other half covers where a document discount comes from: tags are
 * read out of a text blob, detect_alt_iskonto weighs them against the lines and the total, and
 * rewrite_genel_blob writes fresh totals back. Expected amounts are worked out by hand in the
 * tables, so a changed rounding rule shows up as a changed cent.
 */
#include "parser/iskonto.h"
#include "parser/vat_rates.h"

#include <gtest/gtest.h>

#include <string>

using namespace qorvel::parser;

namespace {

// Leaves the VAT-exclusive unit price unset, so the code under test has to derive it from the
// inclusive one unless raw supplies stated values. raw is assigned even when the caller passes no
// fields.
BeklemeProduct product(double miktari, double kdv, double dahilfy, double dahiltutar,
                       const RawFields& raw = RawFields()) {
  BeklemeProduct p;
  p.miktari = miktari;
  p.kdv_orani = kdv;
  p.kpb_kdv_dahilfy = dahilfy;
  p.kpb_kdv_dahiltutar = dahiltutar;
  p.raw = raw;
  return p;
}

// Sets rate and factor together, as they must agree: 10 gives a factor of 0.9. The amount stays at
// its default, so the totals have to work it out from the lines.
AltIskonto percent(double oran) {
  AltIskonto a;
  a.oran = oran;
  a.factor = 1 - oran / 100;
  return a;
}

}  // namespace

TEST(NormalizeIskOran, FractionOrPercent) {
  struct Case {
    double rate, list, net, want;
  };
  // The prices decide whether a small number is a fraction or a percentage. 1 with 200 falling to
  // 198 is 1 %, and 0.9 with 100 falling to 99.1 is 0.9 %, but 0.15 with 200 falling to 170 is 15
  // %. Without prices a rate up to 1 is read as a fraction, so 1 means 100 %. Zero stays 0 even
  // when the prices show a reduction, and a negative rate gives 0.
  const Case cases[] = {
      {0.15, 200, 170, 15}, {15, 200, 170, 15}, {1, 0, 0, 100},   {1, 200, 198, 1},
      {0.5, 0, 0, 50},      {0, 200, 100, 0},   {-3, 0, 0, 0},    {0.1234567, 0, 0, 12.34567},
      {0.9, 100, 99.1, 0.9},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(normalize_isk_oran_percent(c.rate, c.list, c.net), c.want)
        << c.rate << " " << c.list << " " << c.net;
}

TEST(LinePricing, DiscountedAndUndiscountedLines) {
  struct Case {
    const char* name;
    BeklemeProduct p;
    LinePricing want;
  };
  // In the first line the list value is 2 x 100 = 200 against 170 paid, hence 15 %. Without VAT
  // that is 166.666667 against 141.666667, a discount of 25. Where the raw fields state these
  // sums, they replace the derived ones and unit prices follow by division: 141.67 / 2 = 70.835. A
  // list price of 0 takes the unit from the total, 10 / 4 = 2.5, and shows no discount.
  const Case cases[] = {
      {"implied 15 %", product(2, 20, 100, 170),
       {100, 170, 70.833333, 141.666667, 83.333333, 166.666667, 15, 25}},
      {"no discount", product(1, 20, 60, 60), {60, 60, 50, 50, 50, 50, 0, 0}},
      {"fraction rate and stated VAT-exclusive values",
       product(2, 20, 100, 170,
               {{"ISK_ORAN_1", "0,15"}, {"KPB_ARA_TUTAR", "166,67"}, {"KPB_IND_TUTAR", "141,67"},
                {"ISK_TUTAR_1", "25"}}),
       {100, 170, 70.835, 141.67, 83.335, 166.67, 15, 25}},
      {"zero in ISK_ORAN_1 blocks ISK_ORAN_ALT", product(1, 0, 100, 100, {{"ISK_ORAN_1", "0"}, {"ISK_ORAN_ALT", "10"}}),
       {100, 100, 100, 100, 100, 100, 0, 0}},
      {"empty ISK_ORAN_1 lets ISK_ORAN_ALT speak", product(1, 0, 100, 90, {{"ISK_ORAN_1", ""}, {"ISK_ORAN_ALT", "10"}}),
       {100, 90, 90, 90, 100, 100, 10, 10}},
      {"KPB_TUTARI when KPB_ARA_TUTAR is empty", product(2, 10, 55, 110, {{"KPB_ARA_TUTAR", ""}, {"KPB_TUTARI", "100"}}),
       {55, 110, 50, 100, 50, 100, 0, 0}},
      {"no list price", product(4, 0, 0, 10), {2.5, 10, 2.5, 10, 2.5, 10, 0, 0}},
  };
  for (const auto& c : cases) {
    LinePricing lp = line_pricing(c.p);
    EXPECT_DOUBLE_EQ(lp.list_dahil_fy, c.want.list_dahil_fy) << c.name;
    EXPECT_DOUBLE_EQ(lp.net_dahil_tutar, c.want.net_dahil_tutar) << c.name;
    EXPECT_DOUBLE_EQ(lp.net_haric_fy, c.want.net_haric_fy) << c.name;
    EXPECT_DOUBLE_EQ(lp.net_haric_tutar, c.want.net_haric_tutar) << c.name;
    EXPECT_DOUBLE_EQ(lp.ind_haric_fy, c.want.ind_haric_fy) << c.name;
    EXPECT_DOUBLE_EQ(lp.ind_haric_tutar, c.want.ind_haric_tutar) << c.name;
    EXPECT_DOUBLE_EQ(lp.isk_oran_1, c.want.isk_oran_1) << c.name;
    EXPECT_DOUBLE_EQ(lp.isk_tutar_1, c.want.isk_tutar_1) << c.name;
  }
  BeklemeProduct stored = product(3, 20, 12, 36);
  stored.kpb_kdv_haricfy = 10.0000004;  // an undiscounted line keeps its stored unit price
  // Compared exactly, because rounding to six places or deriving 12 / 1.2 would both give 10 and
  // lose the stored digits.
  EXPECT_EQ(line_pricing(stored).net_haric_fy, 10.0000004);
}

TEST(IskontoTotals, DocumentTotals) {
  struct Line {
    double miktari, kdv, dahilfy, dahiltutar;
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;
    AltIskonto isk;
    IskontoTotals want;
  };
  // With two rates the discount is spread before VAT: 50 + 100 = 150 without VAT, less 10 % is 45
  // + 90 = 135, and VAT is 45 x 0.20 + 90 x 0.10 = 18, giving 153. The header rate is the lines'
  // rate when they share one above 0; the mixed, zero-rate and empty cases all show 20. A discount
  // given by factor alone still reports its percentage, 0.75 as 25. An empty set is not active
  // even with a rate.
  const Case cases[] = {
      {"line discount only", {{2, 20, 100, 170}}, {},
       {170, 166.67, 25, 141.67, 28.33, 170, 20, 2, true, 15}},
      {"no discount", {{1, 20, 60, 60}}, {}, {60, 50, 0, 50, 10, 60, 20, 1, false, 0}},
      {"document discount spread by rate", {{1, 20, 60, 60}, {1, 10, 110, 110}},
       percent(10), {170, 150, 15, 135, 18, 153, 20, 2, true, 10}},
      {"document discount, one rate", {{2, 10, 55, 110}}, percent(10),
       {110, 100, 10, 90, 9, 99, 10, 2, true, 10}},
      // Goods without VAT carry no VAT under a document discount either.
      {"document discount, all rates 0", {{1, 0, 100, 100}}, percent(10),
       {100, 100, 10, 90, 0, 90, 20, 1, true, 10}},
      {"discount by factor", {{1, 0, 200, 200}}, [] { AltIskonto a; a.factor = 0.75; a.tutar = 50; return a; }(),
       {200, 200, 50, 150, 0, 150, 20, 1, true, 25}},
      {"empty set", {}, percent(10), {0, 0, 0, 0, 0, 0, 20, 0, false, 0}},
  };
  for (const auto& c : cases) {
    std::vector<BeklemeProduct> products;
    for (const Line& l : c.lines) products.push_back(product(l.miktari, l.kdv, l.dahilfy, l.dahiltutar));
    IskontoTotals t = compute_iskonto_totals(products, c.isk);
    EXPECT_DOUBLE_EQ(t.satir, c.want.satir) << c.name;
    EXPECT_DOUBLE_EQ(t.alt, c.want.alt) << c.name;
    EXPECT_DOUBLE_EQ(t.isk_tutar, c.want.isk_tutar) << c.name;
    EXPECT_DOUBLE_EQ(t.ara, c.want.ara) << c.name;
    EXPECT_DOUBLE_EQ(t.kdv, c.want.kdv) << c.name;
    EXPECT_DOUBLE_EQ(t.genel, c.want.genel) << c.name;
    EXPECT_DOUBLE_EQ(t.kdv_orani, c.want.kdv_orani) << c.name;
    EXPECT_DOUBLE_EQ(t.miktar, c.want.miktar) << c.name;
    EXPECT_EQ(t.active, c.want.active) << c.name;
    EXPECT_DOUBLE_EQ(t.isk_yuzdesi, c.want.isk_yuzdesi) << c.name;
    // The shortcut for the final total must agree with the full calculation in each case, so a
    // change to one has to be made in the other.
    EXPECT_DOUBLE_EQ(net_genel_after_iskonto(products, c.isk), c.want.genel) << c.name;
  }
}

TEST(IskontoTotals, VatByRateAddsUpToTheHeaderVat) {
  struct Case {
    const char* name;
    std::vector<BeklemeProduct> products;
    AltIskonto isk;
    std::vector<std::pair<double, double>> want;
  };
  // The result is ordered by rate, not by product: the third case lists 20 before 10 and expects
  // 10 first. An empty expectation means that only the sum is checked.
  const Case cases[] = {
      {"one rate", {product(2, 10, 55, 110)}, percent(10), {{10, 9}}},
      {"mixed, no discount", {product(1, 1, 101, 101), product(1, 10, 110, 110), product(1, 20, 120, 120)}, {},
       {{1, 1}, {10, 10}, {20, 20}}},
      {"mixed, document discount", {product(1, 20, 60, 60), product(1, 10, 110, 110)}, percent(10),
       {{10, 9}, {20, 9}}},
      // Three thirds of a cent: the cent lost in rounding goes to the largest share.
      {"rounding rest", {product(1, 10, 1.1, 1.1), product(1, 20, 1.2, 1.2), product(1, 1, 3.03, 3.03)}, percent(33.3333),
       {}},
  };
  for (const auto& c : cases) {
    const IskontoTotals t = compute_iskonto_totals(c.products, c.isk);
    // Gets the computed totals as well, since the parts have to add up to the rounded VAT in that
    // header and not to a sum of their own.
    const auto by_rate = vat_by_rate(c.products, c.isk, t);
    double sum = 0;
    for (const auto& [rate, vat] : by_rate) sum += vat;
    // The tolerance absorbs floating-point noise only; a single lost cent is far larger and fails.
    EXPECT_NEAR(sum, t.kdv, 1e-9) << c.name;
    if (!c.want.empty()) {
      EXPECT_EQ(by_rate, c.want) << c.name;
    }
  }
}

TEST(GenelBlobTags, LeftToRightWithoutOverlap) {
  // Names match in any letter case and are stored in upper case, with values trimmed. The A pair
  // is taken whole, so the B pair inside it stays text and gives no entry. The later B opens but
  // meets only a closing C, so it is skipped and reading goes on to the real C pair.
  auto tags = parse_genel_blob_tags(
      "x<[Isk_1_Oran]>\r\n 10 \r\n</[ISK_1_ORAN]><[A]><[B]>1</[B]></[a]><[B]>2</[C]>\xff"
      "<[C]>3</[c]>");
  EXPECT_EQ(tags, (std::map<std::string, std::string>{
                      {"ISK_1_ORAN", "10"}, {"A", "<[B]>1</[B]>"}, {"C", "3"}}));
  EXPECT_TRUE(parse_genel_blob_tags(std::nullopt).empty());
  // Neither an empty name nor an opening tag without its "]>" counts as a tag.
  EXPECT_TRUE(parse_genel_blob_tags("<[]>x</[]> <[A]x</[A]>").empty());
  // Invalid UTF-8 is replaced, not rejected.
  EXPECT_EQ(parse_genel_blob_tags("<[N]>a\xff</[N]>").at("N"), "a\xef\xbf\xbd");
}

TEST(DetectAltIskonto, TagsLineRatesAndTotalGap) {
  // Gross sums the cases rest on: 1000 for plain and 150 for rated, while line_discounted has a
  // list value of 500 sold at 450.
  std::vector<BeklemeProduct> plain = {product(1, 0, 500, 500), product(1, 0, 500, 500)};
  std::vector<BeklemeProduct> line_discounted = {product(1, 0, 500, 450)};
  std::vector<BeklemeProduct> rated = {product(1, 0, 100, 100, {{"ISK_ORAN_1", "10"}}),
                                       product(1, 0, 50, 50, {{"ISK_ORAN_ALT", "0,1"}})};
  const std::string blob = "<[ISK_1_ORAN]>10</[ISK_1_ORAN]><[ISK_KDV_ONCESI]>0</[ISK_KDV_ONCESI]>";
  struct Case {
    const char* name;
    std::optional<double> toplam;
    // Points at the lists above so that cases can share them; those lists must outlive the table.
    const std::vector<BeklemeProduct>* products;
    std::optional<std::string> blob;
    AltIskonto want;
  };
  // Tags come first: rate 10 with a total of 900 gives 1000 - 900 = 100, an amount of 250 alone
  // gives 250 / 1000 = 25 %, and among several rates the highest wins with its own stated amount,
  // 77 rather than 80. Tags are ignored when the total equals the gross or the lines are already
  // discounted. Without tags, one rate shared by all lines counts (10 and 0,1 are both 10 %), then
  // the gap between gross and total, where 0.04 is too little to be a discount.
  const Case cases[] = {
      {"blob rate", 900, &plain, blob, {10, 0.9, 100, 1, false}},
      {"blob fraction, cari slot", std::nullopt, &plain, "<[ISK_CARI_ORAN]>0,2</[ISK_CARI_ORAN]>", {20, 0.8, 200, 1, true}},
      {"blob amount only", std::nullopt, &plain, "<[ISK_2]>250</[ISK_2]>", {25, 0.75, 250, 2, true}},
      {"highest rate wins", 900, &plain, "<[ISK_2_ORAN]>5</[ISK_2_ORAN]><[ISK_3_ORAN]>8</[ISK_3_ORAN]><[ISK_3]>77</[ISK_3]>", {8, 0.92, 77, 3, true}},
      {"total equals gross", 1000, &plain, blob, {}},
      {"lines carry discounts", 400, &line_discounted, blob, {}},
      {"same rate on every line", std::nullopt, &rated, std::nullopt, {10, 0.9, 15, 1, true}},
      {"same rate, total equals gross", 150, &rated, std::nullopt, {}},
      {"gap between total and gross", 800, &plain, std::nullopt, {20, 0.8, 200, 1, true}},
      {"no gap", 1000.04, &plain, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    AltIskonto got = detect_alt_iskonto(c.toplam, *c.products, c.blob);
    EXPECT_DOUBLE_EQ(got.oran, c.want.oran) << c.name;
    EXPECT_DOUBLE_EQ(got.factor, c.want.factor) << c.name;
    EXPECT_DOUBLE_EQ(got.tutar, c.want.tutar) << c.name;
    EXPECT_EQ(got.slot, c.want.slot) << c.name;
    EXPECT_EQ(got.kdv_oncesi, c.want.kdv_oncesi) << c.name;
  }
}

TEST(RewriteGenelBlob, TotalsAndDiscountTags) {
  std::vector<BeklemeProduct> remaining = {product(1, 20, 60, 60), product(1, 10, 110, 110)};
  std::string blob =
      "head\r\n<[toplam_alt]>999</[TOPLAM_ALT]>\r\n<[ISK_1]>99,5</[ISK_1]><[ISK_1_ORAN]>10</[ISK_1_ORAN]>"
      "<[GENEL_TOPLAM]>1</[GENEL_TOPLAM]><[KDV]>x</[KDV]><[NOTE]>keep 1</[NOTE]>tail";
  // Only the contents of known tags change: each new number stands on a line of its own, while the
  // tags keep their letter case and NOTE and the text around them stay as they are. The old ISK_1
  // of 99,5 becomes 10 % of 150 = 15.
  EXPECT_EQ(rewrite_genel_blob(blob, percent(10), remaining),
            "head\r\n<[toplam_alt]>\r\n150\r\n</[TOPLAM_ALT]>\r\n<[ISK_1]>\r\n15\r\n</[ISK_1]>"
            "<[ISK_1_ORAN]>\r\n10\r\n</[ISK_1_ORAN]><[GENEL_TOPLAM]>\r\n153\r\n</[GENEL_TOPLAM]>"
            "<[KDV]>\r\n18\r\n</[KDV]><[NOTE]>keep 1</[NOTE]>tail");
  // Without a discount the discount tags stay; numbers are never written with an exponent.
  std::vector<BeklemeProduct> tiny = {product(1, 0, 1e-7, 1e-7), product(1, 0, 1e20, 1e20)};
  // The sum prints as 1 followed by twenty zeros; the 1e-7 line is too small to change a double of
  // that size.
  EXPECT_EQ(rewrite_genel_blob("<[ISK_1]>5</[ISK_1]><[TOPLAM]>0</[TOPLAM]>", {}, tiny),
            "<[ISK_1]>5</[ISK_1]><[TOPLAM]>\r\n100000000000000000000\r\n</[TOPLAM]>");
  EXPECT_EQ(rewrite_genel_blob(std::nullopt, {}, remaining), std::nullopt);
  // A blank blob comes back byte for byte, even with a discount to write.
  EXPECT_EQ(rewrite_genel_blob(" \r\n", percent(10), remaining), " \r\n");
}

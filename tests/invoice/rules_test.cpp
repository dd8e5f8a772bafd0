// The choices an invoice makes from the settings, and its header totals.
#include <gtest/gtest.h>

#include "invoice/invoice_rules.h"
#include "parser/iskonto.h"

namespace qorvel::invoice {
namespace {

// Known branch codes map to a depot after trimming and without regard to case. Another code
// becomes the depot name itself with a capital first letter, as IZMIR to Izmir, and an empty one
// gives Merkez.
TEST(InvoiceRules, WarehouseFromTheBranch) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "Merkez"},         {" manisa ", "ManisaDepo"}, {"TURGUTLU", "TurguzluDepo"},
      {"trg", "TurguzluDepo"}, {"IZMIR", "Izmir"},         {"aKHiSaR", "Akhisar"},
  };
  for (const auto& [code, depo] : cases) EXPECT_EQ(map_sube_to_depo(code), depo) << code;

  config::InvoiceDefaults inv;
  db::BeklemeRow primary;
  primary.sube_kodu = "IZMIR";
  // Sources are added from weakest to strongest: the record's branch, the customer's branch, then
  // the configured depo_adi, which is used untrimmed.
  EXPECT_EQ(choose_depo(inv, std::nullopt, primary), "Izmir");
  CariData cari{{"SUBE_KODU", db::Value("MANISA")}};
  EXPECT_EQ(choose_depo(inv, cari, primary), "ManisaDepo");
  inv.depo_adi = " Ana Depo ";
  EXPECT_EQ(choose_depo(inv, cari, primary), " Ana Depo ");
}

TEST(InvoiceRules, BranchTemplateAndCashBox) {
  config::AppConfig s;
  s.firebird.sube_kodu = " Manisa ";
  EXPECT_EQ(invoice_sube_kodu(s), "Manisa");
  s.sql.sube_kodu = "TRG";
  // The sql branch overrides the firebird one.
  EXPECT_EQ(invoice_sube_kodu(s), "TRG");

  db::BeklemeRow primary;
  primary.sube_kodu = "manisa merkez";
  // A configured branch decides alone. The record's code counts when that is empty, and "manisa
  // merkez" shows that a longer text still matches.
  EXPECT_FALSE(is_manisa("TRG", primary));
  EXPECT_TRUE(is_manisa("", primary));

  config::InvoiceDefaults inv;
  inv.evrak_no_trg = " GR0001 ";
  EXPECT_EQ(evrak_template(inv, true), "GR0001");  // the other template when the branch's is empty
  inv.evrak_no_man = "MN0001";
  EXPECT_EQ(evrak_template(inv, true), "MN0001");
  EXPECT_EQ(evrak_template(inv, false), "GR0001");

  // A cash box named by the caller wins, then kasa_adi from the settings, then the branch's
  // default. An empty string counts as not given.
  EXPECT_EQ(choose_kasa(" Kasa 9 ", inv, false), "Kasa 9");
  EXPECT_EQ(choose_kasa(std::nullopt, inv, false), "MERKEZ KASA");
  EXPECT_EQ(choose_kasa("", inv, true), "Manisa");
  inv.kasa_adi = "Ortak";
  EXPECT_EQ(choose_kasa(std::nullopt, inv, true), "Ortak");
}

parser::BeklemeProduct product(double miktar, double dahilfy, double tutar, double kdv) {
  parser::BeklemeProduct p;
  p.rec_no = 1;
  p.stok_kodu = "X";
  p.miktari = miktar;
  p.kpb_kdv_dahilfy = dahilfy;
  p.kpb_kdv_dahiltutar = tutar;
  p.kdv_orani = kdv;
  return p;
}

TEST(InvoiceRules, HeaderTotalsWithLineAndDocumentDiscounts) {
  // Line discount only: 2 x 100 listed, 170 paid.
  FaturaTotals t = fatura_totals({product(2, 100, 170, 20)}, 0.0);
  // A line discount raises the flag and shows in isk_yuzdesi, 25 of 166.67 being 15 %, but
  // isk_oran_1 stays 0: it holds the document's rate.
  EXPECT_EQ(t.isk_kul_1, 1);
  EXPECT_DOUBLE_EQ(t.isk_oran_1, 0.0);
  EXPECT_DOUBLE_EQ(t.toplam_alt_kpb, 166.67);
  EXPECT_DOUBLE_EQ(t.toplam_isk_kpb, 25.0);
  EXPECT_DOUBLE_EQ(t.toplam_ara_kpb, 141.67);
  EXPECT_DOUBLE_EQ(t.toplam_kdv_kpb, 28.33);
  EXPECT_DOUBLE_EQ(t.toplam_genel_kpb, 170.0);
  EXPECT_DOUBLE_EQ(t.isk_yuzdesi, 15.0);
  EXPECT_DOUBLE_EQ(t.miktar_toplam, 2.0);

  // A 10 % document discount over 60 (VAT 20) and 110 (VAT 10), spread by rate.
  t = fatura_totals({product(1, 60, 60, 20), product(1, 110, 110, 10)}, 10.0);
  // Without VAT: 60 / 1.2 = 50 and 110 / 1.1 = 100. Less 10 % they are 45 and 90, each with 9 of
  // VAT. kdv_orani takes the higher of the two rates.
  EXPECT_EQ(t.isk_kul_1, 1);
  EXPECT_DOUBLE_EQ(t.isk_oran_1, 10.0);
  EXPECT_DOUBLE_EQ(t.toplam_alt_kpb, 150.0);
  EXPECT_DOUBLE_EQ(t.toplam_isk_kpb, 15.0);
  EXPECT_DOUBLE_EQ(t.toplam_ara_kpb, 135.0);
  EXPECT_DOUBLE_EQ(t.toplam_kdv_kpb, 18.0);
  EXPECT_DOUBLE_EQ(t.toplam_genel_kpb, 153.0);
  EXPECT_DOUBLE_EQ(t.kdv_orani, 20.0);
  EXPECT_DOUBLE_EQ(t.isk_yuzdesi, 10.0);

  t = fatura_totals({product(1, 60, 60, 20)}, 0.0);
  EXPECT_EQ(t.isk_kul_1, 0);
  EXPECT_DOUBLE_EQ(t.toplam_kdv_kpb, 10.0);
}

TEST(InvoiceRules, LinePrices) {
  // A line without a VAT rate is written with the invoice's highest rate; its
  // prices stay as the POS priced them.
  parser::BeklemeProduct p = product(3, 0, 0, 0);
  // 3 x 10 = 30; the 20 % is recorded but not added, so kdvli_fy stays 10.
  p.kpb_kdv_haricfy = 10;
  LinePrices lp = line_prices(p, 20);
  EXPECT_DOUBLE_EQ(lp.kdv_orani, 20.0);
  EXPECT_DOUBLE_EQ(lp.haric_fy, 10.0);
  EXPECT_DOUBLE_EQ(lp.kdvli_fy, 10.0);
  EXPECT_DOUBLE_EQ(lp.haric_tutar, 30.0);

  lp = line_prices(product(2, 100, 170, 20), 20);
  EXPECT_DOUBLE_EQ(lp.kdvli_fy, 100.0);
  // haric_fy is the price after the discount, 141.666667 / 2, and ind_fiyat the one before it, 100
  // / 1.2.
  EXPECT_DOUBLE_EQ(lp.haric_fy, 70.833333);
  EXPECT_DOUBLE_EQ(lp.ind_fiyat, 83.333333);
  EXPECT_DOUBLE_EQ(lp.ara_tutar, 166.666667);
  EXPECT_DOUBLE_EQ(lp.haric_tutar, 141.666667);
  EXPECT_DOUBLE_EQ(lp.kdvli_tutar, 170.0);
  EXPECT_DOUBLE_EQ(lp.isk_oran_1, 15.0);
  EXPECT_DOUBLE_EQ(lp.isk_tutar_1, 25.0);
}

}  // namespace
}  // namespace qorvel::invoice

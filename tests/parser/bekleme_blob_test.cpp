#include "parser/bekleme_blob.h"

#include <gtest/gtest.h>

using namespace qorvel::parser;

TEST(AdjustBlobTotals, PaidMoneyGoesToTheTransferredPartFirst) {
  struct Case {
    std::string text;
    double old_total, new_total;
    std::string want;
  };
  const Case cases[] = {
      {"NAKIT=1000^BKALAN=0^BTOPLAM=1000", 1000, 600, "NAKIT=600^BKALAN=0^BTOPLAM=600"},
      {"NAKIT=300^BKALAN=700^BTOPLAM=1000", 1000, 600, "NAKIT=0^BKALAN=600^BTOPLAM=600"},
      {"KART=500^BNAKIT=500^BTOPLAM=1000^BINDIRIM_TUTAR=50", 1000, 600,
       "KART=300^BNAKIT=300^BTOPLAM=600^BINDIRIM_TUTAR=30"},
      {"NAKIT=250,50^BX=1", 1000, 600, "NAKIT=0^BX=1"},
      {"NAKIT=250,50^BKALAN=749,50", 1000, 900, "NAKIT=150.5^BKALAN=749.5"},
      {"NAKIT=1000^BTOPLAM=1000", 1000, 1000.0005, "NAKIT=1000^BTOPLAM=1000"},
      {"NAKIT=1000^BTOPLAM=1000", 0, 600, "NAKIT=1000^BTOPLAM=1000"},
      // A value equal to the old total follows the total whatever its key.
      {"FOO=1000 BAR=7 ARA_TOPLAM=500 KALANX=10", 1000, 500,
       "FOO=500 BAR=7 ARA_TOPLAM=250 KALANX=5"},
      // Exponents are read; written numbers never use one.
      {"TOPLAM=1e3;ODENECEK=1E3", 1000, 1.0 / 3, "TOPLAM=0.333333;ODENECEK=0.333333"},
      {"TOPLAM=1e999 A=5=6 =7 X=y", 1000, 500, "TOPLAM=1e999 A=5=6 =7 X=y"},
      {"A=5TOPLAM=1000", 1000, 500, "A=5TOPLAM=500"},
      // Too small for a double reads as 0 and follows its rule; only overflow stays as written.
      {"TOPLAM=1e-400^BNAKIT=2e-324^BKALAN=1000", 1000, 600, "TOPLAM=600^BNAKIT=2e-324^BKALAN=600"},
      {"X_TUTAR=-1e-400^BTOPLAM=1e400", 1000, 600, "X_TUTAR=0^BTOPLAM=1e400"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(adjust_blob_totals(c.text, c.old_total, c.new_total), c.want) << c.text;
  EXPECT_EQ(adjust_blob_totals(std::nullopt, 1000, 600), std::nullopt);
  EXPECT_EQ(adjust_blob_totals(" \r\n", 1000, 600), " \r\n");
}

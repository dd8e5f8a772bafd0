#include <gtest/gtest.h>

#include "invoice/evrak.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::invoice {
namespace {

TEST(Evrak, NextSerialNumber) {
  struct Case {
    std::string tmpl;
    std::vector<std::string> stored;
    std::string want;
  };
  const Case cases[] = {
      {"GR0001", {}, "GR0002"},
      {"GR0001", {"GR0143", "XX9999", "GR", ""}, "GR0144"},
      {"GR0001", {"GR0143", "gr0150"}, "GR0151"},
      {" GR0001 ", {"GR9999"}, "GR10000"},
      {"EEF2026000000130", {}, "EEF2026000000131"},
      {"GR0200", {"GR0143"}, "GR0201"},
      {"0099", {"0100", "A0500"}, "0101"},
      {"FATURA", {"FATURA9"}, "FATURA"},
      {"X99999999999999999999999", {}, "X100000000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(next_serial_number(c.tmpl, c.stored), c.want) << c.tmpl;
  try {
    next_serial_number("  ", {});
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Evrak numarası şablonu boş.");
  }
}

TEST(Evrak, LikePattern) {
  EXPECT_EQ(serial_like_pattern("GR0001"), "GR%");
  EXPECT_EQ(serial_like_pattern("EEF2026000000130"), "EEF%");
  EXPECT_EQ(serial_like_pattern("0001"), "%");
  EXPECT_EQ(serial_like_pattern("FATURA"), "FATUR%");
  EXPECT_EQ(serial_like_pattern("Ş"), "Ş%");
  EXPECT_EQ(serial_like_pattern("ŞĞ"), "Ş%");
}

TEST(Evrak, DescriptionJoinsDistinctNames) {
  EXPECT_EQ(invoice_description({}), "aktarım");
  EXPECT_EQ(invoice_description({" ", ""}), "aktarım");
  EXPECT_EQ(invoice_description({"Ürün A", " ürün a ", "Ürün B"}), "Ürün A , Ürün B");
  // The Turkish dotted capital does not fold to a plain i.
  EXPECT_EQ(invoice_description({"İp", "ip"}), "İp , ip");
}

TEST(Evrak, DescriptionCutsAtHundredCharacters) {
  const std::string long_name(150, 'x');
  EXPECT_EQ(invoice_description({long_name}), std::string(99, 'x') + "…");
  // Cut inside a name: trailing blanks go before the ellipsis.
  std::string a(80, 'a');
  std::string b = std::string(10, 'b') + std::string(8, ' ') + std::string(20, 'c');
  std::string got = invoice_description({a, b});
  EXPECT_EQ(got, a + " , " + std::string(10, 'b') + "…");
  EXPECT_LE(util::utf8_length(got), 100u);
  // Too little room for a cut name: " +N" counts the names left out.
  std::string c(95, 'c');
  EXPECT_EQ(invoice_description({c, "Elma", "Armut", "Kiraz"}), c + " +3");
  // The count fits exactly; one character more and it is left out.
  EXPECT_EQ(invoice_description({std::string(97, 'd'), "Elma yeşil"}), std::string(97, 'd') + " +1");
  std::string d(98, 'd');
  EXPECT_EQ(invoice_description({d, "Elma yeşil"}), d);
  // Multibyte letters count as one character each.
  std::string s;
  for (int i = 0; i < 60; ++i) s += "ş";
  std::string t;
  for (int i = 0; i < 60; ++i) t += "ğ";
  got = invoice_description({s, t});
  EXPECT_EQ(util::utf8_length(got), 100u);
  EXPECT_TRUE(util::ends_with(got, "ğ…"));
}

}  // namespace
}  // namespace qorvel::invoice

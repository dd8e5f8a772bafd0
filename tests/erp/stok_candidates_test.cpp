// Pure parts of the ERP client: barcode variants, literal LIKE prefixes,
// generator names.
#include <gtest/gtest.h>

#include "db/firebird_erp.h"
#include "db/stok_resolve.h"
#include "util/errors.h"

namespace qorvel::db {
namespace {

using Strings = std::vector<std::string>;

// The trimmed code comes first, with its inner blanks, then the forms derived from it.
// 08690000000012 yields 8690000000012 without its leading zero and 0869000000001 without its last
// digit. Leading zeros go when at least eight characters remain: 00087654321 gives 87654321, while
// 0007654 stays alone. A blank code gives no variants.
TEST(BarcodeCandidates, VariantsInOrder) {
  struct Case {
    std::string code;
    Strings expected;
  } cases[] = {
      {"08690000000012", {"08690000000012", "8690000000012", "0869000000001"}},
      {"8690000000012", {"8690000000012", "08690000000012"}},
      {" 869 000 000 0012 ", {"869 000 000 0012", "8690000000012", "08690000000012"}},
      {"00087654321", {"00087654321", "87654321"}},
      {"0007654", {"0007654"}},
      {"A-100", {"A-100", "100"}},
      {"   ", {}},
      // Every white-space character goes, not only ASCII and U+00A0.
      {"0\u2009012345678", {"0\u2009012345678", "0012345678", "12345678"}},
      {"869\u202F000\u30000000012", {"869\u202F000\u30000000012", "8690000000012", "08690000000012"}},
      // "At least 8 characters" counts characters, not bytes.
      {"000ÇÇÇÇÇ1", {"000ÇÇÇÇÇ1", "0001"}},
      {"000ÇÇÇÇÇÇÇ1", {"000ÇÇÇÇÇÇÇ1", "0001", "ÇÇÇÇÇÇÇ1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(barcode_candidates(c.code), c.expected) << c.code;
}

TEST(GeneratorName, OnlyLettersDigitsUnderscoreDollar) {
  EXPECT_EQ(checked_generator_name("  FATURA_GEN "), "FATURA_GEN");
  EXPECT_EQ(checked_generator_name("GEN$1"), "GEN$1");
  // Caught by hand, not with EXPECT_THROW, because the message must quote the refused name.
  try {
    checked_generator_name("FATURA_GEN;");
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Geçersiz generator: FATURA_GEN;");
  }
  EXPECT_THROW(checked_generator_name("A B"), ValueError);
  // Ü is a letter but not an ASCII one, so it is refused.
  EXPECT_THROW(checked_generator_name("GÜN"), ValueError);
  try {
    checked_generator_name("  ");
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Generator adı boş.");
  }
}

TEST(LikePrefix, WildcardsMatchOnlyThemselves) {
  // The factory yields a null connection, which is enough because building a pattern opens none.
  FirebirdErpClient fb([] { return std::unique_ptr<Connection>(); });
  EXPECT_EQ(fb.like_prefix("GR").pattern, "GR%");
  // The escape character is escaped as well: G_%! becomes G!_!%!!, followed by the one real
  // wildcard.
  EXPECT_EQ(fb.like_prefix("G_%!").pattern, "G!_!%!!%");
  // Unlike on SQL Server, a bracket has no special meaning in Firebird's LIKE and stays as it is.
  EXPECT_EQ(fb.like_prefix("[A").pattern, "[A%");
  EXPECT_EQ(fb.like_prefix("x").clause, " ESCAPE '!'");
}

}  // namespace
}  // namespace qorvel::db

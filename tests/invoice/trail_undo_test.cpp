/*
 * Checks two text helpers for undoing invoices: the summary with its capped error list, and the
 * prefix filter that rejects entries too short to use.
 */
#include "invoice/trail_undo.h"

#include <gtest/gtest.h>

namespace qorvel::invoice {
namespace {

TEST(TrailUndoText, TheMessageShowsTheFirstEightErrorsOnly) {
  UndoOutcome o{3, 13, {}};
  EXPECT_EQ(outcome_message("Geri alınan: ", o), "Geri alınan: 3/13");
  for (int i = 1; i <= 10; ++i) o.errors.push_back("GR" + std::to_string(i) + ": zaten yok");
  const std::string m = outcome_message("Silinen: ", o);
  // rfind at position 0 tests that the message starts with this text.
  EXPECT_EQ(m.rfind("Silinen: 3/13\n\nHatalar:\n• GR1: zaten yok\n", 0), 0u) << m;
  EXPECT_NE(m.find("• GR8: zaten yok"), std::string::npos);
  EXPECT_EQ(m.find("GR9"), std::string::npos);
}

TEST(TrailUndoText, APrefixIsTrimmedAndNeedsTwoCharacters) {
  struct Case {
    const char* entered;
    std::optional<std::string> used;
  };
  // Ğ is one character but two UTF-8 bytes, so the length is counted in characters.
  const Case cases[] = {{" GR0 ", "GR0"}, {"G", std::nullopt}, {" G ", std::nullopt}, {"", std::nullopt},
                        {"Ğ", std::nullopt}, {"ĞÜ", "ĞÜ"}, {"G_", "G_"}};
  for (const Case& c : cases) EXPECT_EQ(usable_prefix(c.entered), c.used) << c.entered;
}

}  // namespace
}  // namespace qorvel::invoice

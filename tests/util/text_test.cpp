#include "util/text.h"

#include <gtest/gtest.h>

using namespace qorvel::util;

TEST(Text, CaseRulesWithoutLanguage) {
  EXPECT_EQ(casefold("İ"), "i\xCC\x87");
  EXPECT_NE(casefold("İ"), casefold("i"));
  EXPECT_EQ(casefold("Straße"), "strasse");
  EXPECT_TRUE(casefold_equal("MERKEZ KASA", "merkez kasa"));
  EXPECT_EQ(to_lower("FATURALANDI"), "faturalandi");
  EXPECT_EQ(to_lower("Faturalandı"), "faturalandı");
  EXPECT_EQ(to_upper("ışık"), "IŞIK");
}

TEST(Text, TrimUnicodeAndAscii) {
  EXPECT_EQ(trim("\xC2\xA0 ab c\t\xE2\x80\x83"), "ab c");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim_ascii(" \tx y\r\n"), "x y");
}

TEST(Text, DecodeUtf8ThenCp1254ThenLatin1) {
  EXPECT_EQ(decode_bytes("Şube"), "Şube");
  EXPECT_EQ(decode_bytes("\xDE" "ube"), "Şube");  // Windows-1254
  EXPECT_EQ(decode_bytes("\x81\x8D"), "\xC2\x81\xC2\x8D");  // Latin-1
  EXPECT_EQ(decode_bytes("\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");  // BOM stays
}

TEST(Text, Utf8LengthAndCut) {
  EXPECT_EQ(utf8_length("çağ"), 3u);
  EXPECT_EQ(utf8_left("çağrı", 3), "çağ");
  EXPECT_EQ(utf8_left("ab", 5), "ab");
}

TEST(Utf8ReplaceInvalid, ReplacesOnlyIllFormedSequences) {
  EXPECT_EQ(utf8_replace_invalid("çay"), "çay");
  EXPECT_EQ(utf8_replace_invalid(std::string("a\xff" "b\0c", 5)), std::string("a\xef\xbf\xbd" "b\0c", 7));
  EXPECT_EQ(utf8_replace_invalid("\xc3"), "\xef\xbf\xbd");
}

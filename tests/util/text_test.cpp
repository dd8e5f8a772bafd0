/*
 * Checks case mapping, trimming, decoding and UTF-8 handling on Turkish text and on bytes that are
 * not valid text. Two sets of case rules are covered, one without a language and one for Turkish,
 * and they treat the dotted and dotless i differently.
 */
#include "util/text.h"
#include "util/turkish_case.h"

#include <gtest/gtest.h>

using namespace qorvel::util;

TEST(Text, CaseRulesWithoutLanguage) {
  // The dot survives folding as a combining mark, so this letter does not match a plain i.
  EXPECT_EQ(casefold("İ"), "i\xCC\x87");
  EXPECT_NE(casefold("İ"), casefold("i"));
  EXPECT_EQ(casefold("Straße"), "strasse");
  EXPECT_TRUE(casefold_equal("MERKEZ KASA", "merkez kasa"));
  EXPECT_EQ(to_lower("FATURALANDI"), "faturalandi");
  EXPECT_EQ(to_lower("Faturalandı"), "faturalandı");
  EXPECT_EQ(to_upper("ışık"), "IŞIK");
}

TEST(Text, TurkishCase) {
  struct Case { const char* upper; const char* lower; };
  for (const Case& c : {Case{"İLKNUR", "ilknur"}, Case{"TARIM", "tarım"}, Case{"IIİİ", "ııii"},
                        Case{"ŞÜĞÖÇ", "şüğöç"}, Case{"CARİ 12", "cari 12"}}) {
    EXPECT_EQ(to_lower_turkish(c.upper), c.lower) << c.upper;
    EXPECT_EQ(to_upper_turkish(c.lower), c.upper) << c.lower;
  }
  EXPECT_EQ(to_lower_turkish("Tarım İlknur"), "tarım ilknur");
}

TEST(Text, TrimUnicodeAndAscii) {
  EXPECT_EQ(trim("\xC2\xA0 ab c\t\xE2\x80\x83"), "ab c");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim_ascii(" \tx y\r\n"), "x y");
}

TEST(Text, DecodeUtf8ThenCp1254ThenLatin1) {
  EXPECT_EQ(decode_bytes("Şube"), "Şube");
  EXPECT_EQ(decode_bytes("\xDE" "ube"), "Şube");  // Windows-1254
  // Windows-1254 leaves both bytes undefined, so decoding falls through to Latin-1.
  EXPECT_EQ(decode_bytes("\x81\x8D"), "\xC2\x81\xC2\x8D");  // Latin-1
  EXPECT_EQ(decode_bytes("\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");  // BOM stays
}

// One undefined byte sends the whole text to Latin-1: \xDD then reads as Ý and \xFE as þ. In the
// last case every byte is defined and the same two read as İ and ş.
TEST(Text, BytesCp1254LeavesUndefinedDecodeAsLatin1) {
  struct Case {
    std::string bytes, want;
  } cases[] = {
      {"\xDD\x81\xFE", "Ý\u0081þ"}, {"\xDD\x8D\xFE", "Ý\u008Dþ"}, {"\xDD\x8E\xFE", "Ý\u008Eþ"},
      {"\xDD\x8F\xFE", "Ý\u008Fþ"}, {"\xDD\x90\xFE", "Ý\u0090þ"}, {"\xDD\x9D\xFE", "Ý\u009Dþ"},
      {"\xDD\x9E\xFE", "Ý\u009Eþ"},
      // Every other byte has a Windows-1254 meaning.
      {"\xDD\x80\x9F\xFE", "İ€Ÿş"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_bytes(c.bytes), c.want) << c.want;
  std::string out;
  EXPECT_FALSE(decode_cp1254("\x9E", out));
}

TEST(Text, RemoveWhiteSpaceEverywhere) {
  EXPECT_EQ(remove_white_space(" 0\u2009012\u00A0345\u3000678\t\u202F\u0085"), "0012345678");
  EXPECT_EQ(remove_white_space("ÇAY\u200B"), "ÇAY\u200B");  // a zero-width space is not white space
  EXPECT_EQ(remove_white_space("a\xFF b"), "a\xFF" "b");     // invalid bytes stay
}

TEST(Text, Utf8LengthAndCut) {
  // Three characters in five bytes; the count is not in bytes.
  EXPECT_EQ(utf8_length("çağ"), 3u);
  EXPECT_EQ(utf8_left("çağrı", 3), "çağ");
  EXPECT_EQ(utf8_left("ab", 5), "ab");
}

TEST(Utf8ReplaceInvalid, ReplacesOnlyIllFormedSequences) {
  EXPECT_EQ(utf8_replace_invalid("çay"), "çay");
  // Explicit lengths keep the NUL inside the text. One bad byte becomes the three bytes of U+FFFD,
  // so 5 bytes grow to 7.
  EXPECT_EQ(utf8_replace_invalid(std::string("a\xff" "b\0c", 5)), std::string("a\xef\xbf\xbd" "b\0c", 7));
  EXPECT_EQ(utf8_replace_invalid("\xc3"), "\xef\xbf\xbd");
}

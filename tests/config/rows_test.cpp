/*
 * These tests cover how database values turn into text, numbers and row structures. The first ones
 * feed single values to the decoding and number functions. The later ones share sample_result(), a
 * one-row result read once as a short BeklemeRow and once as a full record of name and value
 * pairs.
 */
#include <gtest/gtest.h>

#include "db/rows.h"

namespace qorvel::db {
namespace {

TEST(BeklemeCodecs, DecodeBekleme) {
  struct Case {
    Value in;
    std::optional<std::string> out;
  };
  // UTF-8 is tried first, then Windows-1254, then Latin-1, always for the whole text. In DD 81 FE
  // the last byte breaks UTF-8 and 81 has no Windows-1254 meaning, so all three bytes are read as
  // Latin-1, giving Ý and þ rather than İ and ş.
  const Case cases[] = {
      {Value(), std::nullopt},
      {Value("metin"), "metin"},
      {Value(Bytes{"\xDE" "ube"}), "Şube"},                      // Windows-1254
      {Value(Bytes{"\xC5\x9E" "ube"}), "Şube"},                  // UTF-8
      {Value(Bytes{"\x81\x8D"}), "\xC2\x81\xC2\x8D"},            // only Latin-1 reads it
      {Value(Bytes{"\xDD\x81\xFE"}), "Ý\u0081þ"},               // 0x81 is no Windows-1254 byte
      {Value(Bytes{"\xEF\xBB\xBF" "a"}), "\xEF\xBB\xBF" "a"},    // the BOM stays as U+FEFF
      {Value(Bytes{""}), ""},
      {Value(12), "12"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_bekleme_text(c.in), c.out) << c.in.as_text();
}

TEST(ValueNumbers, TextIntegersReadInFullAndUnderflowReadsAsZero) {
  // This is 2^53 + 1; going through a double would round it to ...992.
  EXPECT_EQ(Value("9007199254740993").as_int(), 9007199254740993);  // beyond a double's integers
  EXPECT_EQ(Value(" -9223372036854775807 ").as_int(), -9223372036854775807);
  EXPECT_EQ(Value("+12").as_int(), 12);
  EXPECT_EQ(Value("1e3").as_int(), 1000);
  // The argument is the fallback for text that is no number or does not fit 64 bits. Underflow is
  // different: 1e-400 gives 0, not the fallback.
  EXPECT_EQ(Value("+-12").as_int(-1), -1);
  EXPECT_EQ(Value("99999999999999999999").as_int(-1), -1);
  EXPECT_EQ(Value("1e-400").as_double(-1), 0.0);
}

TEST(BeklemeCodecs, EncodeForFirebirdPassesTextUnchanged) {
  EXPECT_EQ(encode_text_for_fb(std::nullopt, "UTF8"), std::nullopt);
  EXPECT_EQ(encode_text_for_fb(std::string("Şube"), "WIN1254"), "Şube");
}

ResultSet sample_result() {
  ResultSet rs;
  rs.columns = {"blkodu", "BEKLEME_ADI", "CARIKODU", "FATURA_NO", "UNVANI", "TOPLAM", "DATASET",
                "SUBE_KODU", "KDV_DURUMU", "FIS_NOTU", "FAT_TARIHI", "GENEL_BLOB", "ODEME_BLOB", "KAYDEDEN"};
  // The decimal is 124050 with exponent -2, that is 1240.50. Values follow the column order, so a
  // change here shifts the indexes used below.
  rs.rows.push_back({Value(42), Value(), Value("C1"), Value(" F1 "), Value(), Value(Decimal{124050, -2}),
                     Value(Bytes{"\xDE" "ube"}), Value("TRG"), Value(), Value("not"),
                     Value(DateTime{2026, 9, 1, 14, 5, 0, 0}), Value(), Value(Bytes{"NAKIT=1"}), Value("ali")});
  return rs;
}

TEST(BeklemeRows, ListedRowFromAResult) {
  BeklemeRow r = bekleme_row_from(sample_result(), 0);
  EXPECT_EQ(r.blkodu, 42);
  // A null name becomes empty text and a null KDV_DURUMU becomes 0, but a null GENEL_BLOB stays
  // absent.
  EXPECT_EQ(r.bekleme_adi, "");
  EXPECT_EQ(r.fatura_no, " F1 ");
  EXPECT_DOUBLE_EQ(r.toplam, 1240.50);
  EXPECT_EQ(r.dataset, "Şube");
  EXPECT_EQ(r.kdv_durumu, 0);
  EXPECT_EQ(r.fat_tarihi, "2026-09-01 14:05:00");
  EXPECT_EQ(r.genel_blob, std::nullopt);

  ResultSet dated;
  dated.columns = {"FAT_TARIHI"};
  dated.rows.push_back({Value(Date{2026, 9, 1})});
  EXPECT_EQ(bekleme_row_from(dated, 0).fat_tarihi, "2026-09-01");
  // A column the result lacks reads like a null one.
  EXPECT_EQ(bekleme_row_from(dated, 0).dataset, std::nullopt);
}

TEST(BeklemeRows, FullRecordKeepsOrderAndDecodesLargeTexts) {
  BeklemeFullRecord rec = full_record_from(sample_result(), 0);
  ASSERT_EQ(rec.size(), 14u);
  EXPECT_EQ(rec.front().first, "blkodu");
  EXPECT_EQ(rec[6].second, Value("Şube"));
  EXPECT_EQ(rec[5].second, Value(Decimal{124050, -2}));
  EXPECT_TRUE(rec[11].second.is_null());
  // Lookup ignores letter case, although the record keeps each name as the result spelled it.
  const Value* odeme = find_column(rec, "odeme_blob");
  ASSERT_NE(odeme, nullptr);
  EXPECT_EQ(*odeme, Value("NAKIT=1"));
  EXPECT_EQ(find_column(rec, "YOK"), nullptr);
  // The result has one row, so index 3 is out of range and gives an empty record.
  EXPECT_TRUE(full_record_from(sample_result(), 3).empty());
}

}  // namespace
}  // namespace qorvel::db

/*
 * Checks that database values pass through the deleted-record archive and come back as the
 * expected text. Each test builds a record, converts it with to_archive_row, saves it in the
 * fixture's temporary folders and reads the file again. The first covers the value types, the
 * second the notation of floating-point numbers.
 */
#include "db/archive_values.h"

#include "archive/silinenler.h"
#include "archive_fixture.h"

namespace qorvel::archive::testing {
namespace {

using db::Value;

class ArchiveValuesTest : public ArchiveTest {};

TEST_F(ArchiveValuesTest, EveryValueTypeSurvivesTheArchiveAsItsTextForm) {
  // The literal is broken after \x02 because "B" is a hex digit and would be read as part of the
  // escape. The control characters and line ends must come back unchanged.
  const std::string dataset = "<[ProductList]>[RecNo1]\x02" "BLKODU=1\x02STOK_ADI=Şeker İnce\r\nX=1\r</[ProductList]>";
  db::ArchiveColumns record = {
      {"BLKODU", Value(123)},
      {"TOPLAM", Value(45.5)},
      {"ORAN", Value(0.1)},
      {"KDV", Value(db::Decimal{1250, -2})},
      {"EKSI", Value(db::Decimal{-5, -3})},
      {"ACIKLAMA", Value()},
      {"FAT_TARIHI", Value(db::Date{2026, 5, 26})},
      {"KAYIT", Value(db::DateTime{2026, 5, 26, 14, 30, 15, 250000})},
      {"DUZELTME", Value(db::DateTime{2026, 5, 26, 14, 30, 15, 0})},
      {"DATASET", Value(dataset)},
      {"KAPALI", Value(true)},
      {"HAM", Value(db::Bytes{std::string("\x01\xff", 2)})},
  };
  // ACIKLAMA is missing because a null column is not restored: 12 columns go in and 11 come back.
  // Decimals keep their scale, so 1250 with exponent -2 reads "12.50".
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"BLKODU", "123"},
      {"TOPLAM", "45.5"},
      {"ORAN", "0.1"},
      {"KDV", "12.50"},
      {"EKSI", "-0.005"},
      {"FAT_TARIHI", "2026-05-26"},
      {"KAYIT", "2026-05-26 14:30:15.250000"},
      {"DUZELTME", "2026-05-26 14:30:15"},
      {"DATASET", dataset},
      {"KAPALI", "True"},
      {"HAM", std::string("\x01\xff", 2)},
  };

  DeletedArchive archive(folders_, clock_);
  fs::path path = archive.save_record(db::to_archive_row(record), "sa");
  db::ArchiveColumns restored = db::from_archive_row(archive.read_record(path));

  ASSERT_EQ(restored.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(restored[i].first, texts[i].first);
    // The original type is not restored: even the number 123 comes back as a Value holding the
    // text "123".
    EXPECT_EQ(restored[i].second, Value(texts[i].second)) << texts[i].first;
  }
}

TEST_F(ArchiveValuesTest, FloatingColumnsAreWrittenAsPlainDecimals) {
  // Shortest text that reads back the same, never in exponent form: a restore
  // sends this text to the database.
  const std::pair<double, std::string> cases[] = {
      {100000, "100000"}, {12.5, "12.5"},   {0.1, "0.1"},          {0.0001, "0.0001"},
      {-2e6, "-2000000"}, {1.5e-7, "0.00000015"}, {1e21, "1000000000000000000000"},
  };
  db::ArchiveColumns record = {{"BLKODU", Value(1)}};
  for (size_t i = 0; i < std::size(cases); ++i) record.push_back({"F" + std::to_string(i), Value(cases[i].first)});
  DeletedArchive archive(folders_, clock_);
  ArchiveRow back = archive.read_record(archive.save_record(db::to_archive_row(record), "sa"));
  ASSERT_EQ(back.size(), std::size(cases) + 1);
  // BLKODU is column 0, so case i stands at i + 1.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(back[i + 1].text, cases[i].second) << cases[i].second;
}

}  // namespace
}  // namespace qorvel::archive::testing

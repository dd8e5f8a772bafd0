#include "db/archive_values.h"

#include "archive/silinenler.h"
#include "archive_fixture.h"

namespace qorvel::archive::testing {
namespace {

using db::Value;

class ArchiveValuesTest : public ArchiveTest {};

TEST_F(ArchiveValuesTest, EveryValueTypeSurvivesTheArchiveAsItsTextForm) {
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
    EXPECT_EQ(restored[i].second, Value(texts[i].second)) << texts[i].first;
  }
}

}  // namespace
}  // namespace qorvel::archive::testing

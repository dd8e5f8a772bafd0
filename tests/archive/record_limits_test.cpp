// Each record kind's read limit against the largest record the program writes
// of that kind (an invoice or pending record of 1000 products, split 25
// times): the record reads back, and the limit is at least four times its size.
#include <gtest/gtest.h>

#include "archive/invoice_trail.h"
#include "archive/partial_transfers.h"
#include "archive/record_limits.h"
#include "archive/silinenler.h"
#include "archive_fixture.h"
#include "util/errors.h"

namespace qorvel::archive::testing {
namespace {

// Shared by all three size tests; the history test splits the same 1000 products into equal parts.
constexpr int kProducts = 1000;
constexpr size_t kMargin = 4;

// A product block with the fields a point of sale writes.
std::string dataset(int products) {
  std::string text = "<[ProductList]>";
  // Numbers start at 1 and are repeated in the key, stock code, barcode and name, so blocks grow
  // slightly with the number. The non-ASCII letters take more than one byte each in UTF-8, which
  // counts towards the file size.
  for (int i = 1; i <= products; ++i) {
    const std::string n = std::to_string(i);
    text += "[RecNo" + n + "]\r\nBLKODU=" + n + "\r\nSTOKKODU=STK-" + n + "-ÇĞİÖŞÜ\r\nBARKODU=869" + n +
            "000000\r\nSTOK_ADI=Ürün adı uzunca yazılmış bir ürün " + n +
            " 1000 gr çeşitli\r\nMIKTARI=12,5\r\nBIRIMI=ADET\r\nKDV_ORANI=20\r\nKPB_KDV_HARICFY=1234,567891\r\n"
            "KPB_KDV_DAHILFY=1481,48147\r\nKPB_KDV_DAHILTUTAR=18518,518375\r\nISK_ORAN_1=12,5\r\n"
            "ISK_TUTAR_1=2314,81\r\nKPB_ARA_TUTAR=15432,09\r\nKPB_IND_TUTAR=13503,08\r\nDEPO_ADI=Merkez\r\n"
            "KAYDEDEN=Kasiyer Adı Soyadı\r\nTARIHI=26.05.2026 15:41:39\r\nACIKLAMA=\r\nOZEL_KODU=\r\n";
  }
  return text + "</[ProductList]>";
}

size_t size_of(const fs::path& p) { return static_cast<size_t>(fs::file_size(p)); }

class RecordLimitsTest : public ArchiveTest {};

// Builds a trail with one header row and two rows for each product, saves it, then checks size
// before content. The size check alone would pass for a file that cannot be read back.
TEST_F(RecordLimitsTest, TheLargestTrailReadsBackWellWithinItsLimit) {
  TrailInput in;
  in.blftkodu = 98377;
  in.fatura_no = "GR0000098377";
  in.bekleme_blkodu = 77;
  WrittenRow header{98377, {}};
  // One column name is repeated on purpose: values is a sequence, so the copies add up and the row
  // has the bulk of 12 columns.
  for (int c = 0; c < 12; ++c) header.values.emplace_back("TOPLAM_GENEL_KPB", 1234567.89);
  add_written_row(in.yazilan, "FATURA", header);
  for (int i = 0; i < kProducts; ++i) {
    // Seven-digit keys, so that the key lists take realistic space as well.
    in.faturahr_kodlari.push_back(1000000 + i);
    in.stokhr_kodlari.push_back(2000000 + i);
    WrittenRow line{1000000 + i, {}}, move{2000000 + i, {}};
    // With the 8 values of the move row this makes 21 for each product, or 21000 over the loop,
    // plus the 12 in the header.
    for (int c = 0; c < 13; ++c) line.values.emplace_back("KPB_KDV_HARICFY", 1234.567891 + i);
    for (int c = 0; c < 8; ++c) move.values.emplace_back("KPB_CFYT_M", 1234.567891 + i);
    add_written_row(in.yazilan, "FATURAHR", line);
    add_written_row(in.yazilan, "STOKHR", move);
  }
  const fs::path path = TrailStore(folders_, clock_).save_trail(in);
  // Multiplying the size, rather than dividing the limit, avoids rounding. On failure the actual
  // size is printed, which tells how far the limit is off.
  EXPECT_LE(size_of(path) * kMargin, kTrailFileLimit) << size_of(path);
  const auto back = read_trail(path);
  // Must stop the test here, since the next line dereferences the result.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->faturahr_kodlari.size(), size_t{kProducts});
}

TEST_F(RecordLimitsTest, TheLargestArchivedRecordReadsBackWellWithinItsLimit) {
  // DATASET carries nearly all of the weight, with 1000 product blocks; the other fields are there
  // for a complete record.
  const ArchiveRow row = {{"BLKODU", "77"},
                          {"CARIKODU", "C001"},
                          {"TOPLAM", "18518518.38"},
                          {"DATASET", dataset(kProducts)},
                          {"ODEME_BLOB", "NAKIT=18518518,38\r\nKART=0\r\n"},
                          {"GENEL_BLOB", "<[Genel]>ALT_TOPLAM=15432090\r\nKDV=3086418\r\n</[Genel]>"}};
  const fs::path path = DeletedArchive(folders_, clock_).save_record(row, "sa");
  EXPECT_LE(size_of(path) * kMargin, kRecordXmlFileLimit) << size_of(path);
  const auto listed = DeletedArchive(folders_, clock_).list_records();
  ASSERT_EQ(listed.size(), 1u);
  // The key shows that the file was really parsed, because a damaged record can be listed with key
  // 0.
  EXPECT_EQ(listed[0].blkodu, 77);
}

TEST_F(RecordLimitsTest, TheHistoryOfARecordSplitTwentyFiveTimesReadsBackWellWithinItsLimit) {
  const PartialHistory history(folders_, clock_);
  constexpr int kSplits = 25;
  // Every pass saves under key 77, so one file grows through 25 saves and each save has to read
  // what the earlier ones wrote. The clock stands still, so events with equal times must not be
  // merged.
  for (int s = 0; s < kSplits; ++s) {
    PartialTransferInput in;
    in.bekleme_blkodu = 77;
    in.fatura_no = "GR" + std::to_string(1000000 + s);
    in.blftkodu = 5000 + s;
    in.message = "Parçalı aktarım: kalan ürünler ayrıldı ve kayıt yeniden yazıldı.";
    for (int i = 0; i < kProducts / kSplits; ++i) {
      // Numbers run on across splits: with 40 products each, split 24 and index 39 give 24 * 40 +
      // 39 + 1 = 1000.
      const int rec_no = s * (kProducts / kSplits) + i + 1;
      const std::string n = std::to_string(rec_no);
      in.products.push_back({rec_no, "STK-" + n + "-ÇĞİÖŞÜ", "869" + n + "000000",
                             "Ürün adı uzunca yazılmış bir ürün " + n + " 1000 gr çeşitli", 12.5, 18518.52});
    }
    history.save_partial_transfer(in);
  }
  const fs::path path = folders_.app_folder / PARTIAL_DIRNAME / "00000077.json";
  EXPECT_LE(size_of(path) * kMargin, kHistoryFileLimit) << size_of(path);
  EXPECT_EQ(history.load_partial_transfers(77).size(), size_t{kSplits});
}

// A file past its kind's limit lists as damaged, without being parsed.
TEST_F(RecordLimitsTest, AFilePastItsKindsLimitReadsAsDamaged) {
  const fs::path trails = folders_.app_folder / TRAIL_DIRNAME / "2026-05";
  // The object alone would parse. The padding puts the file 15 bytes past the limit, so size is
  // what rules it out.
  put(trails / "0000001_20260526_154139.json", "{\"blftkodu\": 1}" + std::string(kTrailFileLimit, ' '));
  put(trails / "0000002_20260526_154139.json", "{\"blftkodu\": 2}");
  const auto listed = TrailStore(folders_, clock_).list_trails();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].blftkodu, 2);
  // A history too large to read is never written over: it may hold real splits.
  const fs::path history = folders_.app_folder / PARTIAL_DIRNAME / "00000077.json";
  // Again valid JSON followed by blanks, 14 bytes too long.
  const std::string big = "{\"events\": []}" + std::string(kHistoryFileLimit, ' ');
  put(history, big);
  // Loading hides the problem behind an empty result, so the save below cannot rely on that result
  // and has to report the failure itself.
  EXPECT_TRUE(PartialHistory(folders_, clock_).load_partial_transfers(77).empty());
  PartialTransferInput in;
  in.bekleme_blkodu = 77;
  EXPECT_THROW(PartialHistory(folders_, clock_).save_partial_transfer(in), RuntimeError);
  // The file's own length is passed as the read limit, as the point is to get all of it back.
  EXPECT_EQ(util::read_file(history, big.size()), big);
}

}  // namespace
}  // namespace qorvel::archive::testing

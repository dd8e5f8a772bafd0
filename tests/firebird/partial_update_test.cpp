// Rewriting a pending record after a product-subset invoice, on an embedded store.
#include <gtest/gtest.h>

#include <sstream>

#include "archive/partial_transfers.h"
#include "archive/silinenler.h"
#include "db/firebird.h"
#include "invoice/bekleme_update.h"
#include "support/fb_test_db.h"

namespace qorvel::invoice {
namespace {

using parser::BeklemeProduct;
using testing::FbTestDb;
using testing::TempDir;
namespace fs = std::filesystem;

// Block 3 of a broken list lacks its BLKODU field.
std::string product_list(bool broken = false) {
  // Product i costs i times 100, with quantity 1 and a tax rate of 0, so the five add up to 1500,
  // the total that seed stores.
  std::string s = "<[ProductList]>\r\n";
  for (int i = 1; i <= 5; ++i) {
    std::string n = std::to_string(i), price = std::to_string(i * 100);
    // In a broken list block 3 keeps its [RecNo3] heading and its other fields, so it is still
    // found as a block but has no key to match its number.
    s += "[RecNo" + n + "]\r\n" + (broken && i == 3 ? "" : "BLKODU=" + n + "\r\n") + "STOKKODU=S" + n +
         "\r\nSTOK_ADI=URUN " + n + "\r\nMIKTARI=1\r\nKDV_ORANI=0\r\nKPB_KDV_DAHILFY=" + price +
         "\r\nKPB_KDV_DAHILTUTAR=" + price + "\r\n";
  }
  return s + "</[ProductList]>";
}

// The database is shared by the suite and not emptied between tests, so each test takes a key of
// its own, 7 to 10. The folder for snapshots, archive and history is new for each test, which is
// why the counts start at zero.
class PartialUpdateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new FbTestDb(); }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  db::FirebirdClient client() const {
    config::FirebirdSettings s;
    s.host = "";
    s.database = db_->file().string();
    s.password = "masterkey";
    return db::FirebirdClient(s);
  }
  archive::RecordFolders folders() const { return {appdata_.path() / "Qorvel", appdata_.path() / "exe"}; }
  // Hands out pointers to the fixture's clock and stream, so the result must not outlive the test.
  PartialUpdateEnv env() { return {folders(), &clock_, &diag_}; }

  // A record of five products (100 .. 500), paid in cash, and the request to
  // invoice the products at the given positions.
  PartialUpdateRequest seed(int64_t key, const std::vector<int>& picked, bool broken = false) {
    auto conn = db_->connect();
    conn->execute(
        "INSERT INTO BEKLEME_LISTESI (BLKODU, CARIKODU, TOPLAM, DATASET, FIS_NOTU, GENEL_BLOB, ODEME_BLOB) "
        "VALUES (?, 'C1', 1500, ?, '', 'TOPLAM=1500', 'NAKIT=1500^BKALAN=0')",
        {key, product_list(broken)});
    conn->commit();
    PartialUpdateRequest req;
    // The row was just committed, so the optional holds a value. The request keeps this state from
    // before the update, and a test can compare the stored row with it later.
    req.record = *client().get_bekleme(key);
    req.fatura_no = "GR0001";
    req.blftkodu = 41;
    auto all = parser::parse_dataset(req.record.dataset);
    // Positions count from 1, hence the minus one; a position outside the list throws.
    for (int i : picked) req.transferred.push_back(all.at(size_t(i - 1)));
    return req;
  }
  size_t snapshot_count() const {
    size_t n = 0;
    std::error_code ec;
    // Without the folder the call sets ec and gives the end iterator, so the count is 0 and
    // nothing is thrown.
    for (auto it = fs::recursive_directory_iterator(folders().app_folder / "parcali_orijinal", ec);
         it != fs::recursive_directory_iterator(); ++it)
      n += it->is_regular_file();
    return n;
  }
  size_t archive_count() const { return archive::DeletedArchive(folders(), clock_).list_records().size(); }
  std::vector<archive::PartialTransferEvent> history(int64_t key) const {
    return archive::PartialHistory(folders(), clock_).load_partial_transfers(key);
  }

  static FbTestDb* db_;
  TempDir appdata_{"qorvel-partial"};
  util::FixedClock clock_{util::LocalTime{2026, 5, 26, 14, 35, 20}};
  std::ostringstream diag_;
  // For the tests in which products remain or the rewrite fails: it deletes nothing and answers
  // false.
  const ArchiveAndDelete no_delete_ = [](db::BeklemeClient&, int64_t) { return false; };
};
FbTestDb* PartialUpdateTest::db_ = nullptr;

TEST(PartialRule, EverySelectedProductMeansAWholeRecordTransfer) {
  EXPECT_TRUE(selects_every_product(5, 5));
  EXPECT_FALSE(selects_every_product(4, 5));
  // Zero of zero is not a whole record, although the two counts are equal.
  EXPECT_FALSE(selects_every_product(0, 0));
}

TEST_F(PartialUpdateTest, TwoOfFiveLeaveThreeRenumberedProducts) {
  auto c = client();
  PartialUpdateResult r = update_bekleme_after_partial(c, seed(7, {2, 4}), no_delete_, env());
  ASSERT_TRUE(r.ok) << r.note;
  // Products 2 and 4 take 200 and 400 out of 1500, which leaves 900 for three products.
  EXPECT_EQ(r.note, "Kalan beklemde kaldı (Firebird) · BLKODU 7 · 3 ürün · 900,00 ₺");
  EXPECT_EQ(r.select_blkodu, 7);
  EXPECT_STREQ(r.tone(), "success");

  auto back = c.get_bekleme(7);
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->toplam, 900.0);
  EXPECT_EQ(back->fis_notu, "kısmi: GR0001 (2 ürün) · kalan 3");
  EXPECT_EQ(parser::verify_dataset_recno_blkodu(*back->dataset).first, true);
  auto left = parser::parse_dataset(back->dataset);
  ASSERT_EQ(left.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(left[i].rec_no, int(i + 1));
    // The blocks are renumbered 1 to 3 but keep their stock codes: i = 0, 1, 2 gives S1, S3 and
    // S5.
    EXPECT_EQ(left[i].stok_kodu, "S" + std::to_string(2 * i + 1));
  }
  EXPECT_EQ(r.products, left);
  EXPECT_EQ(back->genel_blob, "TOPLAM=900");
  auto full = *c.get_bekleme_full(7);
  // The payment text of 1500 is emptied and not recalculated for the 900 left, unlike the total in
  // GENEL_BLOB.
  EXPECT_EQ(db::find_column(full, "ODEME_BLOB")->as_text(), "");

  auto events = history(7);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].fatura_no, "GR0001");
  EXPECT_EQ(events[0].blftkodu, 41);
  EXPECT_DOUBLE_EQ(events[0].transferred_total, 600.0);
  EXPECT_DOUBLE_EQ(events[0].remaining_total, 900.0);
  EXPECT_EQ(events[0].remaining_count, 3);
  EXPECT_EQ(events[0].product_summary(), "URUN 2, URUN 4");
  EXPECT_EQ(events[0].message, back->fis_notu);
  EXPECT_EQ(snapshot_count(), 1u);
  EXPECT_EQ(archive_count(), 1u);
  EXPECT_EQ(diag_.str(), "");
}

TEST_F(PartialUpdateTest, BrokenNumberingIsRefusedAndTheRecordKept) {
  auto c = client();
  PartialUpdateRequest req = seed(8, {1}, true);
  PartialUpdateResult r = update_bekleme_after_partial(c, req, no_delete_, env());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.note,
            "Parçalama planı başarısız: DATASET RecNo/BLKODU senkron hatası: RecNo3 bloğunda BLKODU= yok.");
  EXPECT_EQ(r.select_blkodu, 8);
  EXPECT_STREQ(r.tone(), "warning");
  // Compares the whole row with the one read before the call, so a refused plan may not have
  // changed any field of it.
  EXPECT_EQ(*c.get_bekleme(8), req.record);
  EXPECT_TRUE(history(8).empty());
  EXPECT_EQ(snapshot_count(), 1u);  // the first state is kept all the same
  EXPECT_EQ(archive_count(), 1u);
}

TEST_F(PartialUpdateTest, AReadBackThatDiffersIsReported) {
  auto conn = db_->connect();
  // Changes the total behind the update: 1000 is written, 1000.06 is stored, and the read-back has
  // to notice. It acts on updates of key 9 alone, so the insert in seed keeps its 1500.
  conn->execute(
      "CREATE TRIGGER SHIFT_TOTAL FOR BEKLEME_LISTESI BEFORE UPDATE AS BEGIN "
      "IF (NEW.BLKODU = 9) THEN NEW.TOPLAM = NEW.TOPLAM + 0.06; END");
  conn->commit();
  auto c = client();
  PartialUpdateResult r = update_bekleme_after_partial(c, seed(9, {5}), no_delete_, env());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.note, "Kalan TOPLAM uyuşmuyor (beklenen 1000.00, okunan 1000.06).");
  EXPECT_EQ(r.select_blkodu, 9);
  // The history gets its event only after the read-back agrees, so a mismatch leaves none.
  EXPECT_TRUE(history(9).empty());
  // The other tests use the same database, so the trigger must go. The checks above are EXPECT and
  // do not end the test, so a failed one still leads here.
  conn->execute("DROP TRIGGER SHIFT_TOTAL");
  conn->commit();
}

TEST_F(PartialUpdateTest, NothingLeftArchivesAndDeletesWithALastEvent) {
  auto c = client();
  int calls = 0;
  // Takes the place of the step that archives and deletes; it reports success only if exactly one
  // row went.
  ArchiveAndDelete remove = [&](db::BeklemeClient& cl, int64_t key) {
    ++calls;
    return cl.delete_bekleme(key) == 1;
  };
  PartialUpdateResult r = update_bekleme_after_partial(c, seed(10, {1, 2, 3, 4, 5}), remove, env());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.note, "Kayıt tamamlandı — beklemeden silindi.");
  // The record is gone, so there is no key left to select.
  EXPECT_FALSE(r.select_blkodu);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(c.exists_bekleme(10));
  // The history is kept in the folders and not in the database, so it can be read after the row is
  // deleted. Its one event carries all five products, 100 to 500, together 1500.
  auto events = history(10);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].message, "son parçalı aktarım · GR0001");
  EXPECT_EQ(events[0].remaining_count, 0);
  EXPECT_DOUBLE_EQ(events[0].transferred_total, 1500.0);
}

}  // namespace
}  // namespace qorvel::invoice

/*
 * Tests the transfer log, which keeps one JSON file for each attempt in a month folder and puts
 * the outcome into the file name. One test saves three attempts and compares names and bytes. The
 * other places files by hand to see how reading fills in defaults, drops what it cannot use and
 * orders the rest.
 */
#include "archive/transfer_log.h"

#include "archive_fixture.h"

namespace qorvel::archive::testing {
namespace {

class TransferLogTest : public ArchiveTest {
 protected:
  TransferLog log() { return TransferLog(folders_, clock_); }
  fs::path root() { return folders_.app_folder / "aktarim_log"; }
};

TEST_F(TransferLogTest, WritesTheExactFileNamedByOutcome) {
  TransferLogInput in;
  in.status = "ok";
  in.bekleme_blkodu = 106;
  in.carikodu = "C1";
  in.unvani = "Öz Gıda";
  in.toplam = 250.0;
  in.message = "Fatura oluşturuldu\nGR0005";
  in.fatura_no = "GR0005";
  in.blftkodu = 98;
  fs::path ok = log().save_transfer_log(in);
  EXPECT_EQ(ok, root() / "2026-05" / "ok_00000106_20260526_154139.json");
  EXPECT_EQ(content(ok), R"({
  "status": "ok",
  "bekleme_blkodu": 106,
  "carikodu": "C1",
  "unvani": "Öz Gıda",
  "toplam": 250.0,
  "message": "Fatura oluşturuldu\nGR0005",
  "fatura_no": "GR0005",
  "blftkodu": 98,
  "created_at": "2026-05-26T15:41:39",
  "details": {}
})");

  // Only the prefix differs (fail_ against ok_), which is enough to keep the plain name free in
  // the same second.
  in.status = "failed";
  EXPECT_EQ(log().save_transfer_log(in).filename(), "fail_00000106_20260526_154139.json");
  // A status that is not "failed" is filed under ok_ as well, so this one collides with the first
  // file and needs a longer name.
  in.status = "bekliyor";
  fs::path again = log().save_transfer_log(in);  // same outcome within the same second
  EXPECT_NE(again, ok);
  EXPECT_TRUE(again.filename().string().starts_with("ok_00000106_20260526_154139"));
  EXPECT_EQ(log().list_logs("2026-05").size(), 3u);
}

TEST_F(TransferLogTest, ReadsDefaultsSkipsBadFilesAndSortsNewestFirst) {
  EXPECT_TRUE(log().list_logs("2026-01").empty());
  put(root() / "2026-05" / "a.json", R"({"bekleme_blkodu": 7, "created_at": "2026-05-02T10:00:00", "details": [1]})");
  put(root() / "2026-05" / "b.json",
      R"({"status": "ok", "bekleme_blkodu": 8, "created_at": "2026-05-02T10:00:00", "details": {"x": 1}})");
  put(root() / "2026-04" / "c.json", R"({"status": "ok", "bekleme_blkodu": 9, "created_at": "2026-04-30T10:00:00"})");
  put(root() / "2026-05" / "bad.json", "{\"status\": ");
  put(root() / "2026-05" / "list.json", "[]");

  EXPECT_EQ(log().list_months(), (std::vector<std::string>{"2026-05", "2026-04"}));
  auto all = log().list_logs();
  // Five files, less the cut-off one and the one holding an array.
  ASSERT_EQ(all.size(), 3u);
  // Records 8 and 7 have equal times, yet b.json is expected ahead of a.json.
  EXPECT_EQ(all[0].bekleme_blkodu, 8);
  EXPECT_FALSE(all[0].is_failed());
  EXPECT_EQ(all[0].details, util::Json({{"x", 1}}));
  // a.json has no status and counts as failed; its details are an array, and read as an empty
  // object.
  EXPECT_EQ(all[1].status, "failed");
  EXPECT_TRUE(all[1].is_failed());
  EXPECT_TRUE(all[1].details.is_object() && all[1].details.empty());
  EXPECT_EQ(all[2].month, "2026-04");
}

}  // namespace
}  // namespace qorvel::archive::testing

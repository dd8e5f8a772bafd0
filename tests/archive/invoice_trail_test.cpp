/*
 * Tests the JSON trail files kept for invoices and the index that finds them by sale key. Trails
 * are saved through TrailStore or written by hand as older or damaged files, then read back
 * through listing or trails_of_sales. The fixture's clock decides the month folder, the file name
 * and the time stamps, so tests that need another time set it before the call. The later tests
 * cover the index: building it from existing files, skipping bad lines and refusing a save that
 * cannot be indexed.
 */
#include "archive/invoice_trail.h"

#include <algorithm>

#include "archive_fixture.h"
#include "util/errors.h"

namespace qorvel::archive::testing {
namespace {

class TrailTest : public ArchiveTest {
 protected:
  // Makes a new store on each call, so no test depends on what an earlier store object held in
  // memory.
  TrailStore store() { return TrailStore(folders_, clock_); }
  fs::path root() { return folders_.app_folder / "faturalar"; }
  fs::path legacy() { return folders_.exe_folder / "faturalar"; }
};

// bekleme_blkodlari, carihr_kodlari and kasahr_kodlari stay empty: the first is expected to be
// filled from bekleme_blkodu, the other two to be written as empty lists.
TrailInput sample_input() {
  TrailInput in;
  in.blftkodu = 98377;
  in.fatura_no = "GR0000000123";
  in.carikodu = "C001";
  in.unvani = "Çağrı Şık Ltd.";
  in.bekleme_blkodu = 42;
  in.toplam = 100.0;
  in.faturahr_kodlari = {11, 12};
  in.stokhr_kodlari = {21};
  in.created_by = "sa";
  return in;
}

TEST_F(TrailTest, WritesTheExactFileInTheMonthFolderAndReadsItBack) {
  fs::path path = store().save_trail(sample_input());
  EXPECT_EQ(path, root() / "2026-05" / "0098377_20260526_154139.json");
  // Compares the whole text, so key order, the two-space indent, "100.0" for a whole amount and
  // the lack of a final line end are all part of the format.
  EXPECT_EQ(content(path), R"({
  "blftkodu": 98377,
  "fatura_no": "GR0000000123",
  "carikodu": "C001",
  "unvani": "Çağrı Şık Ltd.",
  "bekleme_blkodu": 42,
  "bekleme_blkodlari": [
    42
  ],
  "created_at": "2026-05-26T15:41:39",
  "created_by": "sa",
  "toplam": 100.0,
  "faturahr_kodlari": [
    11,
    12
  ],
  "stokhr_kodlari": [
    21
  ],
  "carihr_kodlari": [],
  "kasahr_kodlari": [],
  "undone": false
})");

  auto trails = store().list_trails("2026-05");
  ASSERT_EQ(trails.size(), 1u);
  const InvoiceTrail& t = trails[0];
  EXPECT_EQ(t.path, path);
  EXPECT_EQ(t.filename(), "0098377_20260526_154139.json");
  EXPECT_EQ(t.blftkodu, 98377);
  EXPECT_EQ(t.unvani, "Çağrı Şık Ltd.");
  EXPECT_EQ(t.created_at, "2026-05-26T15:41:39");
  EXPECT_EQ(t.toplam, 100.0);
  EXPECT_EQ(t.faturahr_kodlari, (std::vector<int64_t>{11, 12}));
  EXPECT_EQ(t.stokhr_kodlari, (std::vector<int64_t>{21}));
  EXPECT_EQ(t.bekleme_blkodlari, (std::vector<int64_t>{42}));
  EXPECT_FALSE(t.undone);
}

TEST_F(TrailTest, PendingKeyAndKeyListFillEachOther) {
  struct Case {
    int64_t key;
    std::vector<int64_t> keys;
    int64_t written_key;
    std::vector<int64_t> written_keys;
  };
  // 0 stands for no key. A lone key becomes a list of one, and a list without a key lends its
  // first entry, so {0, {7, 9}} is written with key 7. When both are given neither changes, even
  // though 5 is not in {7, 9}.
  const Case cases[] = {{42, {}, 42, {42}}, {0, {7, 9}, 7, {7, 9}}, {5, {7, 9}, 5, {7, 9}}, {0, {}, 0, {}}};
  int64_t blftkodu = 1;
  for (const auto& c : cases) {
    TrailInput in = sample_input();
    in.blftkodu = blftkodu++;
    in.bekleme_blkodu = c.key;
    in.bekleme_blkodlari = c.keys;
    store().save_trail(in);
  }
  auto trails = store().list_trails();
  ASSERT_EQ(trails.size(), 4u);
  for (const auto& t : trails) {  // newest first: same time, so by blftkodu descending
    // The keys were handed out from 1 in the order of the cases, so trail 4 belongs to cases[3].
    const Case& c = cases[static_cast<size_t>(t.blftkodu - 1)];
    EXPECT_EQ(t.bekleme_blkodu, c.written_key) << t.blftkodu;
    EXPECT_EQ(t.bekleme_blkodlari, c.written_keys) << t.blftkodu;
    EXPECT_EQ(t.all_bekleme_blkodlari(), c.written_keys) << t.blftkodu;
  }
  EXPECT_EQ(trails.front().blftkodu, 4);
}

TEST_F(TrailTest, NamesArePaddedNeverCutAndNeverReplaced) {
  TrailInput in = sample_input();
  in.blftkodu = 12;
  fs::path first = store().save_trail(in);
  fs::path second = store().save_trail(in);  // same invoice key within the same second
  // Eight digits, one more than the padded width; the name must keep them all.
  in.blftkodu = 20480001;
  fs::path wide = store().save_trail(in);
  EXPECT_EQ(first.filename(), "0000012_20260526_154139.json");
  EXPECT_NE(second, first);
  EXPECT_TRUE(second.filename().string().starts_with("0000012_20260526_154139"));
  EXPECT_EQ(wide.filename(), "20480001_20260526_154139.json");
  EXPECT_EQ(store().list_trails().size(), 3u);
}

TEST_F(TrailTest, ListsBothRootsSkipsBadFilesAndPrefersThePrimaryCopy) {
  EXPECT_TRUE(store().list_months().empty());
  EXPECT_TRUE(store().list_trails().empty());
  // Only the exe folder existed before, so using the store must have created the primary root even
  // with nothing to list.
  EXPECT_TRUE(fs::is_directory(root()));

  clock_.set(at(2026, 5, 2));
  fs::path primary = store().save_trail(sample_input());
  // Same month and file name as the primary copy but different content. Were it read as well, its
  // 2099 date would put it first in the list.
  put(legacy() / "2026-05" / primary.filename(), R"({"blftkodu": 1, "created_at": "2099-01-01T00:00:00"})");
  // Values of the wrong JSON type are converted where possible: "777" and "45.5" become numbers, 1
  // becomes true, 1.9 is cut to 1 and "2" becomes 2. "x" and null are dropped from the list.
  put(legacy() / "2026-05" / "0000777_x.json",
      R"({"blftkodu": "777", "created_at": "2026-05-03T09:00:00", "toplam": "45.5", "undone": 1,
          "stokhr_kodlari": [1.9, "2", "x", null], "bekleme_blkodu": 8})");
  put(legacy() / "2026-04" / "0000555_y.json", R"({"blftkodu": 555.7, "created_at": "2026-04-30T10:00:00"})");
  // None of the next four files may appear: cut-off JSON, a leading byte-order mark, an array
  // instead of an object, and a name that does not end in .json.
  put(root() / "2026-05" / "truncated.json", "{");
  put(root() / "2026-05" / "bom.json", "\xEF\xBB\xBF{\"blftkodu\": 3}");
  put(root() / "2026-05" / "array.json", "[1, 2]");
  put(root() / "2026-05" / "notes.txt", "{}");
  fs::create_directories(root() / "misc");

  // Folder names from both roots are merged, each listed once, in descending order. Names are not
  // checked for being months, so "misc" comes before the digits.
  EXPECT_EQ(store().list_months(), (std::vector<std::string>{"misc", "2026-05", "2026-04"}));

  auto month = store().list_trails("2026-05");
  ASSERT_EQ(month.size(), 2u);
  EXPECT_EQ(month[0].blftkodu, 777);
  EXPECT_EQ(month[0].toplam, 45.5);
  EXPECT_TRUE(month[0].undone);
  EXPECT_EQ(month[0].stokhr_kodlari, (std::vector<int64_t>{1, 2}));
  // The list is reported as the file has it, here absent; only all_bekleme_blkodlari falls back to
  // the single key 8.
  EXPECT_TRUE(month[0].bekleme_blkodlari.empty());
  EXPECT_EQ(month[0].all_bekleme_blkodlari(), (std::vector<int64_t>{8}));
  EXPECT_EQ(month[1].path, primary);

  auto all = store().list_trails();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].blftkodu, 555);
}

TEST_F(TrailTest, MarkUndoneKeepsKeysAndMovesItsTime) {
  fs::path path = store().save_trail(sample_input());
  clock_.set(at(2026, 6, 1, 8, 0, 0));
  store().mark_undone(path);
  clock_.set(at(2026, 6, 2, 9, 30, 0));
  // Marking again replaces the time instead of adding a second undone_at, which the find and rfind
  // comparison below proves.
  store().mark_undone(path);
  std::string text = content(path);
  EXPECT_TRUE(text.ends_with("  \"undone\": true,\n  \"undone_at\": \"2026-06-02T09:30:00\"\n}")) << text;
  EXPECT_EQ(text.find("undone_at"), text.rfind("undone_at"));
  EXPECT_TRUE(text.starts_with("{\n  \"blftkodu\": 98377,\n  \"fatura_no\""));
  EXPECT_TRUE(store().list_trails()[0].undone);

  put(root() / "2026-05" / "bad.json", "{");
  // A file that cannot be parsed is left as it is, without an exception.
  store().mark_undone(root() / "2026-05" / "bad.json");
  EXPECT_EQ(content(root() / "2026-05" / "bad.json"), "{");

  store().delete_trail_file(path);
  EXPECT_FALSE(fs::exists(path));
  // Deleting a file that is already gone is not an error.
  EXPECT_NO_THROW(store().delete_trail_file(path));
}

TEST_F(TrailTest, WrittenAmountsGoLastAndSurviveReadingAndMarking) {
  TrailInput in = sample_input();
  add_written_row(in.yazilan, "FATURA", {98377, {{"TOPLAM_GENEL_KPB", 100.0}, {"MIKTAR1_TOPLAM", 2.5}}});
  add_written_row(in.yazilan, "FATURAHR", {11, {{"KPB_ARA_TUTAR", 41.666667}}});
  // Comes after a FATURAHR row on purpose: rows are grouped by table in the order the tables first
  // appeared, so this joins the first group. A row without values still counts as a row.
  add_written_row(in.yazilan, "FATURA", {98378, {}});
  fs::path path = store().save_trail(in);
  const std::string text = content(path);
  EXPECT_NE(text.find("\"undone\": false,\n  \"yazilan\": {\n    \"FATURA\": ["), std::string::npos) << text;
  // Marking rewrites the file, so the amounts read below have been through a second write.
  store().mark_undone(path);
  const InvoiceTrail t = store().list_trails().at(0);
  EXPECT_TRUE(t.undone);
  ASSERT_EQ(t.yazilan.size(), 2u);
  EXPECT_EQ(t.yazilan[0].table, "FATURA");
  ASSERT_EQ(t.yazilan[0].rows.size(), 2u);
  EXPECT_EQ(t.yazilan[0].rows[0].values,
            (std::vector<std::pair<std::string, double>>{{"TOPLAM_GENEL_KPB", 100.0}, {"MIKTAR1_TOPLAM", 2.5}}));
  EXPECT_EQ(t.yazilan[1].rows.at(0).values.at(0).second, 41.666667);
}

TEST_F(TrailTest, WrittenAmountsOfTheWrongShapeAreLeftOutNotTheTrail) {
  // Only {"B": 1.5} of the row with key 5 is usable. The row with a text key, the bare 7 and the
  // text value "A" are dropped, and FATURAHR is left out because it holds an object, not a list.
  put(root() / "2026-05" / "0000005_20260526_100000.json",
      R"({"blftkodu": 5, "yazilan": {"FATURA": [{"BLKODU": "x"}, 7, {"BLKODU": 5, "A": "metin", "B": 1.5}],
          "FATURAHR": {"BLKODU": 6}}})");
  put(root() / "2026-05" / "0000006_20260526_100001.json", R"({"blftkodu": 6, "yazilan": [1, 2]})");
  auto trails = store().list_trails();
  ASSERT_EQ(trails.size(), 2u);
  // Neither file has a created_at, so the test accepts the two trails in either order.
  const InvoiceTrail& five = trails[0].blftkodu == 5 ? trails[0] : trails[1];
  ASSERT_EQ(five.yazilan.size(), 1u);
  ASSERT_EQ(five.yazilan[0].rows.size(), 1u);
  EXPECT_EQ(five.yazilan[0].rows[0].values, (std::vector<std::pair<std::string, double>>{{"B", 1.5}}));
  const InvoiceTrail& six = trails[0].blftkodu == 6 ? trails[0] : trails[1];
  EXPECT_TRUE(six.yazilan.empty());
}

// The blftkodu of each trail, sorted.
std::vector<int64_t> invoices_of(const std::vector<InvoiceTrail>& trails) {
  std::vector<int64_t> out;
  for (const auto& t : trails) out.push_back(t.blftkodu);
  std::sort(out.begin(), out.end());
  return out;
}

TrailInput trail_of_sales(int64_t blftkodu, std::vector<int64_t> sales) {
  TrailInput in = sample_input();
  in.blftkodu = blftkodu;
  // Clears the sample's key 42, which would otherwise be written as well and tie every trail to
  // that sale.
  in.bekleme_blkodu = 0;
  in.bekleme_blkodlari = std::move(sales);
  return in;
}

TEST_F(TrailTest, TrailsOfSalesFindsEveryTrailNamingAKeyAndNoOther) {
  store().save_trail(trail_of_sales(1, {42}));
  store().save_trail(trail_of_sales(2, {43, 44}));  // merged
  store().save_trail(trail_of_sales(3, {1042}));    // the same place in another range of keys
  store().save_trail(trail_of_sales(4, {42}));      // a second invoice of one sale
  EXPECT_EQ(invoices_of(store().trails_of_sales({44})), (std::vector<int64_t>{2}));
  EXPECT_EQ(invoices_of(store().trails_of_sales({42, 1042})), (std::vector<int64_t>{1, 3, 4}));
  // No trail names 45, and 0 or negative keys find nothing.
  EXPECT_TRUE(store().trails_of_sales({45, 0, -1}).empty());
}

TEST_F(TrailTest, TrailsWrittenBeforeTheIndexAreIndexedOnceThenOnlyIndexedTrailsAreRead) {
  put(root() / "2026-04" / "0000007_20260401_100000.json", R"({"blftkodu": 7, "bekleme_blkodu": 70})");
  put(legacy() / "2025-01" / "0000008_20250101_100000.json", R"({"blftkodu": 8, "bekleme_blkodlari": [80, 81]})");
  put(root() / "2026-04" / "bozuk.json", "{");
  // The first lookup builds the index from both roots, taking keys from the single field as well
  // as from the list. The unreadable file does not stop it.
  EXPECT_EQ(invoices_of(store().trails_of_sales({70, 81})), (std::vector<int64_t>{7, 8}));
  // Once indexed, a lookup reads the trails the index names, not every trail.
  put(root() / "2026-04" / "0000009_20260401_100000.json", R"({"blftkodu": 9, "bekleme_blkodu": 70})");
  // Trail 9 also names 70 but was put there without the store, so the index does not know it.
  EXPECT_EQ(invoices_of(store().trails_of_sales({70})), (std::vector<int64_t>{7}));
  // Saving adds the trail to the existing index; it does not rebuild it, so 10 is found and 9
  // still is not.
  store().save_trail(trail_of_sales(10, {70}));
  EXPECT_EQ(invoices_of(store().trails_of_sales({70})), (std::vector<int64_t>{7, 10}));
}

TEST_F(TrailTest, DamagedOrHostileIndexLinesAreSkipped) {
  store().save_trail(trail_of_sales(1, {42}));
  // Lies outside both trail roots yet names sale 42, so its keys alone would not rule it out. The
  // lines that lead to it must be refused for their path.
  put(folders_.exe_folder / "secret.json", R"({"blftkodu": 666, "bekleme_blkodu": 42})");
  put(root() / "2026-05" / "0000005_20260526_100000.json", R"({"blftkodu": 5, "bekleme_blkodu": 99})");
  const fs::path bucket = folders_.app_folder / "iz_dizini" / "0.txt";
  // An index line is a sale key, a tab and a path below the root. The final "4" has no line end,
  // so the next save must start a new line; otherwise its entry would run together with the "4"
  // and trail 2 would not be found.
  util::append_to_file(bucket,
                       "garbage\n42\t../../secret.json\n42\t2026-05/../../../exe/secret.json\n"
                       "x42\t2026-05/a.json\n42\t2026-05/0000005_20260526_100000.json\n4");  // cut short
  store().save_trail(trail_of_sales(2, {42}));
  // The trail named for 42 that names 99 is not one of 42's.
  EXPECT_EQ(invoices_of(store().trails_of_sales({42})), (std::vector<int64_t>{1, 2}));
}

TEST_F(TrailTest, ATrailTheIndexCannotNoteIsNotLeftBehind) {
  fs::create_directories(folders_.app_folder / "iz_dizini" / "0.txt");  // a folder where the range's file goes
  // The index cannot be written, so the save fails as a whole. A trail file left on disk would be
  // one that trails_of_sales could not find.
  EXPECT_THROW(store().save_trail(trail_of_sales(1, {42})), RuntimeError);
  EXPECT_TRUE(store().list_trails().empty());
}

}  // namespace
}  // namespace qorvel::archive::testing

/*
 * Exercises the archive of deleted records and the snapshots of originals, which both turn a
 * database row into an XML file inside a month folder. Exact file texts fix the format, and a
 * round trip shows that awkward bytes survive it. The longest test runs listing and deletion over
 * two roots, where the primary one under the application folder hides files of the same name in
 * the one beside the program. Its steps build on each other, so their order matters.
 */
#include "archive/silinenler.h"

#include "archive/original_snapshots.h"
#include "archive/record_xml.h"
#include "archive_fixture.h"
#include "util/errors.h"

namespace qorvel::archive::testing {
namespace {

class SilinenlerTest : public ArchiveTest {
 protected:
  DeletedArchive archive() { return DeletedArchive(folders_, clock_); }
  OriginalSnapshots snapshots() { return OriginalSnapshots(folders_, clock_); }
  fs::path root() { return folders_.app_folder / "silinenler"; }
  // Second root, beside the program. The tests only put files here by hand; saves go to root().
  fs::path legacy() { return folders_.exe_folder / "silinenler"; }
};

ArchiveRow record(int64_t blkodu, const std::string& toplam = "45.5") {
  return {{"BLKODU", std::to_string(blkodu)}, {"CARIKODU", "C1"}, {"TOPLAM", toplam}};
}

// Returns the message of a ValueError, or a marker text when nothing was thrown, so one comparison
// covers both outcomes. Other exception types pass through and fail the test.
template <class F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const ValueError& e) {
    return e.what();
  }
  return "<no error>";
}

TEST_F(SilinenlerTest, WritesTheExactFile) {
  // One field for each encoding rule: an empty text stays as an empty element, a null is left out,
  // and a carriage return becomes &#13; because XML parsers turn a raw one into a newline. The
  // control byte is not allowed in XML 1.0, so the whole value goes to base64: bytes 78 02 79 give
  // eAJ5.
  ArchiveRow row = {{"BLKODU", "123"},
                    {"FIS_NOTU", ""},
                    {"ACIKLAMA", std::nullopt},
                    {"UNVANI", "A & B <1> \"Şık\""},
                    {"DATASET", "[Table]\r\nRECNO=1\ttab"},
                    {"KDV %", "x\x02y"}};
  fs::path path = archive().save_record(row, "sa");
  EXPECT_EQ(path, root() / "2026-05" / "00000123_20260526_154139.xml");
  EXPECT_EQ(content(path), "<?xml version='1.0' encoding='utf-8'?>\n"
                           "<BeklemeKayit>\n"
                           "  <BLKODU>123</BLKODU>\n"
                           "  <FIS_NOTU />\n"
                           "  <UNVANI>A &amp; B &lt;1&gt; \"Şık\"</UNVANI>\n"
                           "  <DATASET>[Table]&#13;\nRECNO=1\ttab</DATASET>\n"
                           "  <KDV__ encoding=\"base64\">eAJ5</KDV__>\n"
                           "  <__meta__>\n"
                           "    <deleted_at>2026-05-26T15:41:39</deleted_at>\n"
                           "    <deleted_by>sa</deleted_by>\n"
                           "  </__meta__>\n"
                           "</BeklemeKayit>");
}

TEST_F(SilinenlerTest, AFullRecordComesBackByteForByte) {
  // The literal is split after \x02 because a hex escape takes every hex digit that follows, and
  // the b would join it.
  std::string dataset =
      "[Table]\r\nRECNO=1\r\nSTOK_ADI=Çay İçecek ığüşöç\r\nACIKLAMA=a\x02" "b\x01\r\n\r\nlone\rcr\n";
  // ODEME_BLOB passes its length of 9 since it starts with a zero byte, which would end a plain C
  // string at once. GENEL_BLOB is blanks only, and must not be trimmed or taken for empty.
  ArchiveRow row = {{"BLKODU", "123"},
                    {"TOPLAM", "45.5"},
                    {"KDV_TUTARI", "12.50"},
                    {"MIKTAR", "-0.1"},
                    {"BOS", std::nullopt},
                    {"FAT_TARIHI", "2026-05-26"},
                    {"KAYIT_ZAMANI", "2026-05-26 14:30:15.250000"},
                    {"DATASET", dataset},
                    {"GENEL_BLOB", "  \t\n  "},
                    {"ODEME_BLOB", std::string("\0\xff\xef\xbf\xbf end", 9)},
                    {"UNVANI", "Şükrü & <Oğul> ]]>"},
                    {"FIS_NOTU", ""}};
  fs::path path = archive().save_record(row, "kasiyer");

  // Null fields are not written, so they cannot come back; everything else is expected in the same
  // order.
  ArchiveRow expected;
  for (const auto& f : row)
    if (f.text) expected.push_back(f);
  EXPECT_EQ(archive().read_record(path), expected);

  auto listed = archive().list_records();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].blkodu, 123);
  EXPECT_EQ(listed[0].unvani, "Şükrü & <Oğul> ]]>");
  EXPECT_EQ(listed[0].toplam, 45.5);
  EXPECT_EQ(listed[0].deleted_at, "2026-05-26T15:41:39");
  EXPECT_EQ(listed[0].month, "2026-05");
}

TEST_F(SilinenlerTest, RefusesRowsWithoutAKey) {
  EXPECT_EQ(error_of([&] { archive().save_record({}); }), "Boş veri arşivlenemez.");
  // The archive wants the key column in upper case: a lower-case blkodu with a good value is
  // refused like a missing one. Snapshots are more lenient, as the next test shows.
  for (const ArchiveRow& row : {ArchiveRow{{"blkodu", "5"}}, ArchiveRow{{"BLKODU", std::nullopt}},
                                ArchiveRow{{"BLKODU", "0"}}, ArchiveRow{{"BLKODU", ""}}})
    EXPECT_EQ(error_of([&] { archive().save_record(row); }), "BLKODU yok, arşivlenemiyor.");
  EXPECT_EQ(error_of([&] { snapshots().save_original_bekleme({}); }), "Boş veri arşivlenemez.");
  EXPECT_EQ(error_of([&] { snapshots().save_original_bekleme({{"BLKODU", "0"}}); }),
            "BLKODU yok, orijinal arşivlenemiyor.");
  // Refusal comes before any folder is made.
  EXPECT_FALSE(fs::exists(root() / "2026-05"));
}

TEST_F(SilinenlerTest, SnapshotFindsTheKeyInAnyCaseAndWritesTheExactFile) {
  // The empty BLKODU comes first and has to be passed over to reach 77 in the lower-case column.
  // __SECILI is missing from the file expected below.
  ArchiveRow row = {{"BLKODU", ""}, {"blkodu", "77"}, {"__SECILI", "1"}, {"ACIKLAMA", std::nullopt}, {"TOPLAM", "9"}};
  fs::path path = snapshots().save_original_bekleme(row, "parcalama", "GR0001");
  EXPECT_EQ(path, folders_.app_folder / "parcali_orijinal" / "2026-05" / "00000077_20260526_154139.xml");
  EXPECT_EQ(content(path), "<?xml version='1.0' encoding='utf-8'?>\n"
                           "<BeklemeOrijinal>\n"
                           "  <BLKODU />\n"
                           "  <blkodu>77</blkodu>\n"
                           "  <TOPLAM>9</TOPLAM>\n"
                           "  <__meta__>\n"
                           "    <saved_at>2026-05-26T15:41:39</saved_at>\n"
                           "    <reason>parcalama</reason>\n"
                           "    <fatura_no>GR0001</fatura_no>\n"
                           "    <note>Parçalama öncesi ilk hali — build arşiv temizliği silmez.</note>\n"
                           "  </__meta__>\n"
                           "</BeklemeOrijinal>");
  EXPECT_NE(snapshots().save_original_bekleme(row), path);  // same second: a second file
}

TEST_F(SilinenlerTest, SafeTags) {
  // Each character that a tag cannot hold becomes one underscore, so the blank and the percent
  // sign of "KDV %" give two. A first character that cannot start a tag, such as a digit or
  // hyphen, gets C_ in front, and so does an empty name.
  const std::pair<std::string, std::string> cases[] = {
      {"BLKODU", "BLKODU"}, {"KDV %", "KDV__"}, {"1FIELD", "C_1FIELD"}, {"", "C_"},
      {"ÜNVAN_İ", "ÜNVAN_İ"}, {"A-B.C", "A-B.C"}, {"-X", "C_-X"},       {"_X", "_X"}};
  for (const auto& [column, tag] : cases) EXPECT_EQ(safe_tag(column), tag) << column;
}

TEST_F(SilinenlerTest, ListsBothRootsAndDeletesOnlyPrimaryMonthFiles) {
  fs::path first = archive().save_record(record(5, "10"));
  fs::path second = archive().save_record(record(5, "20"));  // same record, same second
  EXPECT_NE(first, second);
  clock_.set(at(2026, 5, 27));
  fs::path newest = archive().save_record(record(9));
  put(root() / "2026-05" / "broken.xml", "<BeklemeKayit><BLKODU>1</BLK");
  put(root() / "2026-05" / "notes.txt", "keep");
  // Shares its name with a primary file, so it must stay hidden: key 999 may not show up in the
  // list.
  put(legacy() / "2026-05" / first.filename(), "<BeklemeKayit><BLKODU>999</BLKODU></BeklemeKayit>");
  // Bends several rules at once: a lower-case key with blanks around it, a raw line break pair in
  // the name and a total that is no number. The record must still be listed.
  put(legacy() / "2026-05" / "00000003_old.xml",
      "<?xml version='1.0' encoding='utf-8'?>\n<BeklemeKayit>\n  <blkodu> 3 </blkodu>\n  <UNVANI>Eski\r\nKayıt</UNVANI>\n"
      "  <TOPLAM>abc</TOPLAM>\n  <__meta__>\n    <deleted_at>2026-05-01T08:00:00</deleted_at>\n  </__meta__>\n"
      "</BeklemeKayit>");
  put(legacy() / "2026-04" / "00000004_old.xml", "<BeklemeKayit><BLKODU>4</BLKODU></BeklemeKayit>");

  // Newest month first, and 2026-05 once although both roots have it.
  EXPECT_EQ(archive().list_months(), (std::vector<std::string>{"2026-05", "2026-04"}));
  auto may = archive().list_records("2026-05");
  std::vector<int64_t> keys;
  for (const auto& r : may) keys.push_back(r.blkodu);
  // Sorted by deletion time, newest first: 9 from the 27th, both 5s from the 26th, then 3 from the
  // 1st.
  EXPECT_EQ(keys, (std::vector<int64_t>{9, 5, 5, 3, 0}));  // broken file last: no deleted_at
  EXPECT_EQ(may[3].unvani, "Eski\nKayıt");
  EXPECT_EQ(may[3].toplam, 0.0);
  EXPECT_EQ(may[4].filename(), "broken.xml");
  EXPECT_EQ(may[4].month, "2026-05");
  // Five in May and one in April.
  EXPECT_EQ(archive().list_records().size(), 6u);
  // A file that is there but damaged raises ValueError, whereas a missing one raises RuntimeError.
  EXPECT_THROW(archive().read_record(root() / "2026-05" / "broken.xml"), ValueError);
  EXPECT_THROW(archive().read_record(root() / "2026-05" / "gone.xml"), RuntimeError);

  // Two files for key 5, one for 9 and the broken one. notes.txt is neither counted nor removed,
  // so the month folder stays too.
  EXPECT_EQ(archive().delete_month("2026-05"), 4);
  EXPECT_TRUE(fs::exists(root() / "2026-05" / "notes.txt"));
  EXPECT_EQ(archive().list_months(), (std::vector<std::string>{"2026-05", "2026-04"}));
  EXPECT_EQ(archive().list_records("2026-05").size(), 2u);  // the legacy copies, now unhidden
  EXPECT_EQ(archive().delete_month("2026-03"), 0);
  // Not a month name, so it must not lead the deletion out of the archive root.
  EXPECT_EQ(archive().delete_month(".."), 0);

  archive().delete_file(newest);  // already gone: no error
  // Unlike deleting a month, deleting a single file does reach the legacy root.
  archive().delete_file(legacy() / "2026-04" / "00000004_old.xml");
  EXPECT_EQ(archive().list_records("2026-04").size(), 0u);
}

}  // namespace
}  // namespace qorvel::archive::testing

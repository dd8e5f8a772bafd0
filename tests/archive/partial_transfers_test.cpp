/*
 * Checks the history of partial transfers, where each pending record has one JSON file named by
 * its key and a save adds one event to it. Saves go through the fixture's folders and clock, and
 * the results are compared both as raw bytes and as events loaded back. Further tests cover loose
 * or broken input, the move of a history to a new key, and the short product summary of an event.
 */
#include "archive/partial_transfers.h"

#include "archive_fixture.h"

namespace qorvel::archive::testing {
namespace {

class PartialTest : public ArchiveTest {
 protected:
  // Built anew on each call, so whatever a later load returns has come from disk and not from
  // memory.
  PartialHistory history() { return PartialHistory(folders_, clock_); }
  fs::path file(const char* name) { return folders_.app_folder / "parcali_aktarim" / name; }
};

PartialProductLine product(const std::string& adi, const std::string& kodu = "") {
  return PartialProductLine{1, kodu, "", adi, 1.0, 10.0};
}

TEST_F(PartialTest, FirstSaveWritesTheExactFileAndLaterSavesAppend) {
  PartialTransferInput in;
  in.bekleme_blkodu = 1842;
  in.fatura_no = "GR0007";
  in.blftkodu = 55;
  in.transferred_total = 120.5;
  in.remaining_total = 80.0;
  in.remaining_count = 3;
  in.products = {PartialProductLine{2, "S2", "869", "Çay", 2.0, 120.5}};
  in.message = "not";
  in.old_blkodu = 1842;
  in.new_blkodu = 1842;
  PartialTransferEvent first = history().save_partial_transfer(in);
  EXPECT_EQ(first.created_at, "2026-05-26T15:41:39");
  // Pins key order, two-space indent, unescaped UTF-8 and the missing final newline, along with
  // 80.0 keeping its decimal.
  EXPECT_EQ(content(file("00001842.json")), R"({
  "bekleme_blkodu": 1842,
  "updated_at": "2026-05-26T15:41:39",
  "events": [
    {
      "bekleme_blkodu": 1842,
      "fatura_no": "GR0007",
      "blftkodu": 55,
      "created_at": "2026-05-26T15:41:39",
      "transferred_total": 120.5,
      "remaining_total": 80.0,
      "remaining_count": 3,
      "message": "not",
      "old_blkodu": 1842,
      "new_blkodu": 1842,
      "products": [
        {
          "rec_no": 2,
          "stok_kodu": "S2",
          "barkodu": "869",
          "stok_adi": "Çay",
          "miktari": 2.0,
          "tutar": 120.5
        }
      ]
    }
  ]
})");

  clock_.set(at(2026, 5, 27));
  in.fatura_no = "GR0008";
  in.products.clear();
  PartialTransferEvent second = history().save_partial_transfer(in);
  // The first event must come back unchanged after the rewrite, ahead of the second.
  EXPECT_EQ(history().load_partial_transfers(1842), (std::vector<PartialTransferEvent>{first, second}));
}

TEST_F(PartialTest, ReadsBareArraysAndCarriesHistoryToANewKey) {
  put(file("00000010.json"), R"([{"fatura_no": "A", "products": [{"rec_no": "3", "stok_adi": "Su"}, 5]}, 7,
                                 {"fatura_no": "B", "products": "none"}])");
  auto old_events = history().load_partial_transfers(10);
  // The bare 7 is no object and is dropped, leaving A and B. Inside A the product 5 goes the same
  // way, while the text "3" is read as the number 3.
  ASSERT_EQ(old_events.size(), 2u);
  ASSERT_EQ(old_events[0].products.size(), 1u);
  EXPECT_EQ(old_events[0].products[0].rec_no, 3);
  EXPECT_TRUE(old_events[1].products.empty());
  std::string old_text = content(file("00000010.json"));

  put(file("00000011.json"), R"({"bekleme_blkodu": 11, "events": [{"fatura_no": "C"}]})");
  PartialTransferInput in;
  in.bekleme_blkodu = 10;
  in.fatura_no = "D";
  in.old_blkodu = 10;
  in.new_blkodu = 11;
  // The event is filed under new_blkodu 11, although the input's own key is 10.
  EXPECT_EQ(history().save_partial_transfer(in).bekleme_blkodu, 11);

  std::vector<std::string> numbers;
  for (const auto& e : history().load_partial_transfers(11)) numbers.push_back(e.fatura_no);
  // Old key's events come first (A, B), then what the new key's file already held (C), then the
  // event being saved (D).
  EXPECT_EQ(numbers, (std::vector<std::string>{"A", "B", "C", "D"}));
  // Carrying a history over copies it; the old key's file keeps its bytes.
  EXPECT_EQ(content(file("00000010.json")), old_text);
  EXPECT_TRUE(content(file("00000011.json")).starts_with("{\n  \"bekleme_blkodu\": 11,\n  \"updated_at\""));
}

TEST_F(PartialTest, UnreadableHistoriesAreEmpty) {
  EXPECT_TRUE(history().load_partial_transfers(5).empty());
  // A cut-off object, events of the wrong type, a bare string, and an array behind a byte order
  // mark.
  for (const char* text : {"{", "{\"events\": {}}", "\"x\"", "\xEF\xBB\xBF[{}]"}) {
    put(file("00000005.json"), text);
    EXPECT_TRUE(history().load_partial_transfers(5).empty()) << text;
  }
}

TEST(PartialSummary, NamesCodesAndCounts) {
  struct Case {
    std::vector<PartialProductLine> products;
    std::string summary;
  };
  // Up to two labels are shown and the rest counted, so four products give "A, K2 +2". The code
  // stands in for an empty name, yet in the last case a name of blanks is passed over although it
  // has a code.
  const Case cases[] = {
      {{}, "—"},
      {{product("", "")}, "?"},
      {{product("A"), product("", "K2"), product("B"), product("C")}, "A, K2 +2"},
      {{product("A"), product("B"), product("C"), product("D"), product("E")}, "A, B +3"},
      {{product(" Çay "), product("Su")}, "Çay, Su"},
      {{product("  ", "K1"), product("X")}, "X"},
  };
  for (const auto& c : cases) {
    PartialTransferEvent e;
    e.products = c.products;
    EXPECT_EQ(e.product_summary(), c.summary);
  }
}

}  // namespace
}  // namespace qorvel::archive::testing

// Stock-card lookup, stock on hand and the stock check on a real Firebird store.
#include <gtest/gtest.h>

#include "db/stok_resolve.h"
#include "erp_fixture.h"
#include "invoice/stok_kontrol.h"
#include "recording_connection.h"

namespace qorvel::erptest {
namespace {

// The cards and moves are loaded once and shared by all tests of the suite. A test that committed
// a change to them would alter the answers the others expect.
class StokResolveTest : public ErpDbTest {
 protected:
  static void SetUpTestSuite() {
    // This function hides the base class's static one, so that has to be called by hand, and
    // before open() is used.
    ErpDbTest::SetUpTestSuite();
    auto con = open();
    auto stok = con->prepare("INSERT INTO STOK (BLKODU, STOKKODU, STOK_ADI, BARKODU) VALUES (?, ?, ?, ?)");
    stok->execute({1, "ELMA", "Elma", "8690000000012"});
    // Stored with a blank in front, so a plain comparison with KOD-2 misses it and the trimmed
    // lookup has to find it.
    stok->execute({2, " KOD-2 ", "Armut  ", db::Value()});
    stok->execute({3, "S-3", "Ayva", "A-100"});
    stok->execute({4, "S-4", "Kiraz", db::Value()});
    stok->execute({5, "S-5", "Erik", "2000000000055"});
    stok->execute({6, "S-6", "Aynı Ad", db::Value()});
    // This card and the next share one name, which must make a lookup by name fail instead of
    // picking either.
    stok->execute({7, "S-7", "Aynı Ad", db::Value()});
    stok->execute({8, "S-8", "Tek Ad", db::Value()});
    con->execute("INSERT INTO STOK_BARKOD (BLKODU, BLSTKODU, BARKODU) VALUES (1, 4, ' 5550001 ')");
    con->execute("INSERT INTO STOK_BARKOD (BLKODU, BLSTKODU, BARKODU) VALUES (2, 5, '5550002')");
    con->execute("INSERT INTO BARKOD (BLKODU, BLSTKODU, BARKODU) VALUES (1, 8, '7770008')");
    auto move = con->prepare("INSERT INTO STOKHR (BLKODU, BLSTKODU, KPB_GMIK, KPB_CMIK, SILINDI) VALUES (?, ?, ?, ?, ?)");
    move->execute({1, 1, 10.0, 3.0, 0});
    move->execute({2, 1, 100.0, 0.0, 1});  // deleted: does not count
    // Empty values count as zero: nothing in, 2 out, not deleted. Card 1 therefore has 10 - 3 - 2
    // = 5 on hand.
    move->execute({3, 1, db::Value(), 2.0, db::Value()});
    // Just under 5, so the stock check can show that a request for 5 still passes.
    move->execute({4, 5, 4.9999995, 0.0, 0});
    con->commit();
  }
};

// Each product gives the barcode, the stock code and the name, and most leave fields empty to
// force a single path. The returned barcode is the card's own where it has one: 5550002 leads to
// card 5 and gives back 2000000000055, while card 4 has none and gives back the 5550001 that was
// searched.
TEST_F(StokResolveTest, ProductsFindTheirCardsThroughEveryPath) {
  struct Case {
    const char* name;
    db::StokLookup product;
    std::optional<int64_t> key;
    const char* barkodu;
  } cases[] = {
      {"gtin14 barcode", {"08690000000012", "", ""}, 1, "8690000000012"},
      {"spaced barcode", {" 869 000 000 0012 ", "", ""}, 1, "8690000000012"},
      {"blank-padded stock code", {"", "KOD-2", ""}, 2, ""},
      {"stock code stored as barcode", {"", "A-100", ""}, 3, "A-100"},
      {"extra barcode, card without one", {"5550001", "", ""}, 4, "5550001"},
      {"extra barcode, card with one", {"5550002", "", ""}, 5, "2000000000055"},
      {"second extra-barcode table", {"7770008", "", ""}, 8, "7770008"},
      {"unique name", {"", "YOK", "Tek Ad"}, 8, ""},
      {"ambiguous name", {"", "YOK", "Aynı Ad"}, std::nullopt, ""},
      {"nothing matches", {"999", "YOK", ""}, std::nullopt, ""},
  };
  auto c = client();
  auto con = open();
  for (const Case& k : cases) {
    // Both values must lead to the same card, as there is one store here and no second database to
    // prefer.
    for (bool faturahr : {false, true}) {
      db::StokMatch m = db::resolve_product_stok(c, *con, k.product, faturahr);
      EXPECT_EQ(m.blkodu, k.key) << k.name;
      EXPECT_EQ(m.barkodu, k.barkodu) << k.name;
    }
  }
  db::StokMatch miss = db::resolve_product_stok(c, *con, {"999", "YOK", ""});
  // A miss still carries the code that was looked for: the barcode if there was one, else the
  // stock code, as the next check shows.
  EXPECT_EQ(miss.stok_kodu, "999");
  EXPECT_EQ(db::resolve_product_stok(c, *con, {"", "YOK", ""}).stok_kodu, "YOK");
  EXPECT_EQ(db::fetch_stok_barkodu(c, *con, 1), "8690000000012");
  EXPECT_EQ(db::fetch_stok_barkodu(c, *con, 0), "");
  EXPECT_EQ(db::fetch_stok_barkodu(c, *con, std::nullopt), "");
}

TEST_F(StokResolveTest, AHitReadsTheIndexedColumnAndOnlyAMissReadsTrimmed) {
  auto c = client();
  StatementLog log;
  RecordingConnection con(open(), log);
  EXPECT_EQ(db::resolve_stok_in_db(c, con, "8690000000012", true, "").blkodu, 1);
  // Has to come before the KOD-2 lookup, because the log keeps growing and that lookup does add a
  // trimmed read.
  EXPECT_EQ(log.count_containing("TRIM("), 0u);
  EXPECT_EQ(log.count_containing("WHERE BARKODU = ?"), 1u);
  EXPECT_EQ(db::resolve_stok_in_db(c, con, "KOD-2", false, "").blkodu, 2);  // stored " KOD-2 "
  // The exclamation mark is the character right after the blank, so the condition narrows the
  // trimmed comparison to values that begin with a blank, such as " KOD-2 ".
  EXPECT_EQ(log.count_containing("WHERE STOKKODU < '!' AND TRIM(STOKKODU) = ?"), 1u);
  // A code that cannot fit the column must count as not found, not surface as an error from the
  // store.
  const std::string too_long(60, '8');  // longer than the column
  EXPECT_FALSE(db::resolve_stok_in_db(c, con, too_long, true, "").found());
}

TEST_F(StokResolveTest, AMissAndABlankLedValueReadNoTableWhole) {
  auto c = client();
  auto con = open();
  EXPECT_FALSE(db::resolve_stok_in_db(c, *con, "999", true, "").found());  // table list read once
  const int64_t noise = -records_read(*con, false) + records_read(*con, false);  // the counter's own read
  const int64_t before = records_read(*con, false);
  // From here to the last check two misses and two hits on blank-led values are measured. Together
  // they may add nothing to the counter beyond the cost of reading it.
  EXPECT_FALSE(db::resolve_stok_in_db(c, *con, "999", true, "").found());
  EXPECT_FALSE(db::resolve_stok_in_db(c, *con, "YOK", false, "").found());
  EXPECT_EQ(db::resolve_stok_in_db(c, *con, "KOD-2", false, "").blkodu, 2);     // stored " KOD-2 "
  EXPECT_EQ(db::resolve_stok_in_db(c, *con, "5550001", true, "").blkodu, 4);    // stored " 5550001 "
  EXPECT_EQ(records_read(*con, false) - before, noise);
}

TEST_F(StokResolveTest, StockOnHandInOneQuery) {
  StatementLog log;
  // The factory wraps each connection in a recorder. It captures log by reference, so log is
  // declared before the client.
  db::FirebirdErpClient c([&] { return std::make_unique<RecordingConnection>(open(), log); });
  auto con = c.connect();
  auto kalan = db::get_stok_kalan_map(c, *con, {5, 5, 0, 1, 3});
  ASSERT_EQ(log.entries.size(), 1u);
  // The duplicate 5 and the 0 are dropped and the rest sorted, so the query has three parameters
  // for five keys.
  EXPECT_EQ(log.entries[0].second, (db::Params{1, 3, 5}));
  EXPECT_DOUBLE_EQ(kalan.at(1), 5.0);  // 10 in, 3 + 2 out, the deleted move ignored
  EXPECT_DOUBLE_EQ(kalan.at(3), 0.0);  // no moves
  EXPECT_DOUBLE_EQ(kalan.at(5), 4.9999995);
  EXPECT_EQ(kalan.size(), 3u);
  // With the zero dropped no key is left, and the map is empty.
  EXPECT_TRUE(db::get_stok_kalan_map(c, *con, {0}).empty());
}

TEST_F(StokResolveTest, NotFoundMessage) {
  auto c = client();
  EXPECT_EQ(db::format_stok_not_found(c, "869", true, "Elma", 3),
            "Stok bulunamadı (FATURAHR) — Firebird STOK\n"
            "  Aranan BARKODU: 869\n"
            "  Stok adı: Elma\n"
            "  RecNo: 3\n"
            "  Firebird STOK / STOK_BARKOD içinde yok veya kod/barkod uyuşmuyor.");
  // The optional parts fall away: an empty name and a record number of 0 leave out their lines.
  // The flag switches the label from BARKODU to STOKKODU, and the last argument replaces FATURAHR
  // in the heading.
  EXPECT_EQ(db::format_stok_not_found(c, "K1", false, "", 0, "STOKHR"),
            "Stok bulunamadı (STOKHR) — Firebird STOK\n"
            "  Aranan STOKKODU: K1\n"
            "  Firebird STOK / STOK_BARKOD içinde yok veya kod/barkod uyuşmuyor.");
}

TEST_F(StokResolveTest, StockCheckSumsPerCardAndListsUnresolvedFirst) {
  auto c = client();
  auto con = open();
  // Six lines give four shortages. The first two ask for 3 and 4 of card 1: each fits the 5 on
  // hand, but their sum of 7 does not, so need is added up per card before it is compared.
  std::vector<invoice::StokTalep> lines = {
      {"8690000000012", "ELMA", "Elma", "8690000000012", 3.0},  // card 1, 5 on hand
      {"ELMA", "ELMA", "Elma", "", 4.0},                        // same card: 7 wanted
      {"", " X ", " Adsız ", " ", 2.0},                         // nothing to look up
      {"404", "", "Yok", "404", 1.0},                           // no card
      {"2000000000055", "S-5", "Erik", "2000000000055", 5.0},   // 4.9999995 on hand: enough
      {"S-3", "S-3", "Ayva", "", 1.0},                          // 0 on hand
  };
  auto shortages = invoice::check_stok_yeterli(c, *con, lines);
  ASSERT_EQ(shortages.size(), 4u);
  // The two lines without a card come first, in input order, ahead of the cards that are short.
  // Their texts are trimmed, and kalan is 0 for the first.
  EXPECT_EQ(shortages[0].stok_kodu, "X");
  EXPECT_EQ(shortages[0].stok_adi, "Adsız");
  EXPECT_EQ(shortages[0].kalan, 0.0);
  EXPECT_EQ(shortages[1].stok_kodu, "404");
  EXPECT_EQ(shortages[1].barkod, "404");
  EXPECT_EQ(shortages[2].stok_kodu, "ELMA");
  EXPECT_DOUBLE_EQ(shortages[2].istenen, 7.0);
  EXPECT_DOUBLE_EQ(shortages[2].kalan, 5.0);
  EXPECT_EQ(shortages[2].barkod, "8690000000012");
  EXPECT_EQ(shortages[3].stok_kodu, "S-3");
  EXPECT_EQ(shortages[3].barkod, "A-100");  // the card's, the product has none

  auto keys = invoice::shortage_match_keys(shortages);
  // The second line is flagged although it has no barcode: its stock code alone ties it to the
  // shortage found for card 1.
  EXPECT_TRUE(invoice::product_has_shortage(lines[1], keys));
  EXPECT_FALSE(invoice::product_has_shortage(lines[4], keys));
  // With no keys, nothing counts as short.
  EXPECT_FALSE(invoice::product_has_shortage(lines[1], {}));
  EXPECT_TRUE(invoice::check_stok_yeterli(c, *con, std::vector<invoice::StokTalep>{}).empty());

  parser::BeklemeProduct elma;
  elma.stok_kodu = "ELMA";
  elma.miktari = 6;
  parser::BeklemeProduct ayva;
  ayva.barkodu = "A-100";
  // A quantity of 0 against 0 on hand is no shortage, although asking for 1 of the same card was
  // one above. Elma asks for 6 of 5 and is the single entry.
  ayva.miktari = 0;
  auto from_products = invoice::check_stok_yeterli(c, *con, std::vector<parser::BeklemeProduct>{elma, ayva});
  ASSERT_EQ(from_products.size(), 1u);
  EXPECT_EQ(from_products[0].stok_kodu, "ELMA");
  EXPECT_TRUE(invoice::product_has_shortage(elma, invoice::shortage_match_keys(from_products)));
  EXPECT_FALSE(invoice::product_has_shortage(ayva, invoice::shortage_match_keys(from_products)));
}

}  // namespace
}  // namespace qorvel::erptest

// Which records the stock on hand covers: each record in list order takes
// its products from what the records before it left.
#include <gtest/gtest.h>

#include "db/firebird_erp.h"
#include "transfer/draft_checks.h"
#include "transfer_fixture.h"

namespace qorvel::transfer::testing {
namespace {

using invoice::testing::bekleme;
using invoice::testing::elma;
using invoice::testing::kiraz;

// Puts `qty` of a card on hand with one incoming stock move.
void stock_in(ErpEnv& erp, const std::string& code, double qty) {
  auto con = erp.connect();
  const auto card = con->execute("SELECT BLKODU FROM STOK WHERE STOKKODU = ?", {db::Value(code)});
  // The move's key is 900000 plus the card's own, so different cards get different keys; a second
  // call for the same card would repeat one.
  con->execute("INSERT INTO STOKHR (BLKODU, BLSTKODU, KPB_GMIK, KPB_CMIK, SILINDI) VALUES (?, ?, ?, 0, 0)",
               {db::Value(int64_t{900000} + card.rows.at(0).at(0).as_int()), card.rows.at(0).at(0), db::Value(qty)});
  // Without the commit, connections opened later would not see the move.
  con->commit();
  con->close();
}

std::vector<int64_t> keys(const std::vector<db::BeklemeRow>& rows) {
  std::vector<int64_t> out;
  for (const auto& r : rows) out.push_back(r.blkodu);
  return out;
}

TEST(StockSplit, RecordsTakeFromWhatTheRecordsBeforeThemLeft) {
  ErpEnv erp;
  stock_in(erp, "A-100", 3);
  // With 3 of A-100 on hand, record 1 takes 2 and leaves 1. Record 2 wants 2 and takes nothing, so
  // record 3 still gets the last 1. Record 4 wants C-300, expected at 0.
  const std::vector<db::BeklemeRow> rows = {bekleme(1, "C001", {elma(2)}), bekleme(2, "C001", {elma(2)}),
                                            bekleme(3, "C001", {elma(1)}), bekleme(4, "C001", {kiraz(1)})};
  db::FirebirdErpClient client([&erp] { return erp.connect(); });
  auto con = erp.connect();
  // As one invoice the records want 2 + 2 + 1 = 5 of A-100 against 3, so none is covered, not even
  // those that fit alone.
  const struct {
    bool as_one;
    std::vector<int64_t> covered;
    size_t short_lines;
  } cases[] = {{false, {1, 3}, 2}, {true, {}, 4}};
  for (const auto& c : cases) {
    const StockSplit split = split_by_stock(client, *con, rows, c.as_one);
    EXPECT_EQ(keys(split.covered), c.covered) << (c.as_one ? "one invoice" : "one each");
    // Stops the test on a wrong count, before the lines are indexed below.
    ASSERT_EQ(split.short_lines.size(), c.short_lines);
    if (!c.as_one) {
      EXPECT_EQ(split.short_lines[0], "BLKODU 2: stok yetersiz: A-100 (istenen 2, kalan 1)");
      EXPECT_EQ(split.short_lines[1], "BLKODU 4: stok yetersiz: C-300 (istenen 1, kalan 0)");
    }
  }
  con->close();
}

}  // namespace
}  // namespace qorvel::transfer::testing

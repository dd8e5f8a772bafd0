// "Is this sale already on an invoice?" on a real embedded store: the window
// of recent lines, cancelled invoices, keys of every length, and a line that
// another workstation committed after the window was read.
#include <gtest/gtest.h>

#include "db/firebird_erp.h"
#include "invoice/sale_invoices.h"
#include "invoice_fixture.h"

namespace qorvel::invoice::testing {
namespace {

class SaleInvoicesTest : public ::testing::Test {
 protected:
  // An invoice holding `lines` lines of the sale, its keys drawn as the writer draws them.
  static void write(db::Connection& con, int64_t sale, const std::string& no, int lines = 1, int iptal = 0) {
    const int64_t ft = con.execute("SELECT GEN_ID(FATURA_GEN, 1) FROM RDB$DATABASE").rows.at(0).at(0).as_int();
    con.execute("INSERT INTO FATURA (BLKODU, FATURA_NO, CARIKODU, IPTAL, SILINDI) VALUES (?, ?, 'C001', ?, 0)",
                {ft, no, static_cast<int64_t>(iptal)});
    for (int i = 0; i < lines; ++i)
      con.execute("INSERT INTO FATURAHR (BLKODU, BLFTKODU, STOKKODU, EKBILGI_1) "
                  "VALUES (GEN_ID(FATURAHR_GEN, 1), ?, 'A-100', ?)",
                  {ft, std::to_string(sale)});
  }

  // Unrelated invoices that push older lines out of a small window.
  static void filler(db::Connection& con, int invoices) {
    for (int i = 0; i < invoices; ++i) write(con, 700000 + i, "GRX" + std::to_string(i));
  }

  static std::vector<std::string> numbers(const std::vector<SaleInvoice>& found) {
    std::vector<std::string> out;
    for (const auto& f : found) out.push_back(f.fatura_no + "/" + std::to_string(f.lines));
    return out;
  }

  FbTestDb db;
  db::FirebirdErpClient client{[this] { return db.connect(); }};
};

TEST_F(SaleInvoicesTest, FindsLiveInvoicesOfEveryKeyWithinTheWindow) {
  auto con = db.connect();
  write(*con, 5, "GR-OLD");  // pushed out of the window below
  filler(*con, 30);
  write(*con, 99, "GR1", 2);
  write(*con, 1000, "GR2");
  write(*con, 250, "GR3", 1, /*iptal=*/1);
  write(*con, 1000, "GR4", 3);
  con->commit();
  SaleInvoiceIndex index(client, *con, {5, 99, 250, 1000, 31}, "FATURAHR_GEN", /*lookback=*/20, /*in_flight=*/5);
  EXPECT_TRUE(index.invoices_of(*con, 5).empty());
  EXPECT_EQ(numbers(index.invoices_of(*con, 99)), (std::vector<std::string>{"GR1/2"}));
  EXPECT_TRUE(index.invoices_of(*con, 250).empty()) << "a cancelled invoice holds no sale";
  EXPECT_EQ(numbers(index.invoices_of(*con, 1000)), (std::vector<std::string>{"GR2/1", "GR4/3"}));
  EXPECT_TRUE(index.invoices_of(*con, 31).empty());
  // Written after the window was read.
  write(*con, 31, "GR5");
  con->commit();
  EXPECT_EQ(numbers(index.invoices_of(*con, 31)), (std::vector<std::string>{"GR5/1"}));
  con->close();
}

TEST_F(SaleInvoicesTest, LineCommittedAfterTheWindowWithAnEarlierKeyIsFound) {
  // Without holes below the mark, and with more holes than a read can name
  // (keys drawn by invoices rolled back long ago).
  for (const int64_t holes : {0, 300}) {
    auto mine = db.connect();
    auto other = db.connect();
    filler(*mine, 5);
    mine->execute("SELECT GEN_ID(FATURAHR_GEN, " + std::to_string(holes) + ") FROM RDB$DATABASE");
    mine->commit();
    const int64_t sale = 77 + holes;
    // The other workstation draws its keys, then this run reads its window, then the other commits.
    write(*other, sale, "GR-OTHER" + std::to_string(holes), 2);
    SaleInvoiceIndex index(client, *mine, {sale}, "FATURAHR_GEN", /*lookback=*/1000, /*in_flight=*/500);
    other->commit();
    EXPECT_EQ(numbers(index.invoices_of(*mine, sale)),
              (std::vector<std::string>{"GR-OTHER" + std::to_string(holes) + "/2"}))
        << holes << " holes";
    other->close();
    mine->close();
  }
}

TEST_F(SaleInvoicesTest, LaterRunsStartFromTheLinesEarlierRunsRead) {
  auto con = db.connect();
  auto late = db.connect();
  filler(*con, 10);
  write(*con, 99, "GR1");
  con->commit();
  // Another workstation draws its keys before the first run and commits after it.
  write(*late, 88, "GR-LATE");
  {
    SaleInvoiceIndex first(client, *con, {99, 88, 31}, "FATURAHR_GEN", /*lookback=*/1000, /*in_flight=*/50);
    EXPECT_EQ(numbers(first.invoices_of(*con, 99)), (std::vector<std::string>{"GR1/1"}));
  }
  late->commit();
  late->close();
  write(*con, 31, "GR2");
  con->execute("UPDATE FATURA SET IPTAL = 1 WHERE FATURA_NO = 'GR1'");
  con->commit();
  // The second run reads only the new lines and the band below the first run's mark.
  SaleInvoiceIndex second(client, *con, {99, 88, 31}, "FATURAHR_GEN", /*lookback=*/1000, /*in_flight=*/50);
  EXPECT_TRUE(second.invoices_of(*con, 99).empty()) << "cancelled since the first run";
  EXPECT_EQ(numbers(second.invoices_of(*con, 31)), (std::vector<std::string>{"GR2/1"}));
  EXPECT_EQ(numbers(second.invoices_of(*con, 88)), (std::vector<std::string>{"GR-LATE/1"}));
  con->close();
}

}  // namespace
}  // namespace qorvel::invoice::testing

// Verification of invoices written by the real service on a fresh store:
// every money and quantity column changed beyond its tolerance (money 0.02,
// quantities 0.001) or by ten after the write is reported by its name; a
// change within the tolerance and an untouched invoice report nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "archive/invoice_trail.h"
#include "invoice/amount_columns.h"
#include "invoice/transfer_verify.h"
#include "invoice_fixture.h"

namespace qorvel::invoice::testing {
namespace {

// Writes one closed invoice per test, then edits single stored values behind the service's back
// and checks what verification says about them. SetUp keeps the trail the service left; it
// supplies both the row keys to edit and the amounts to compare with. Edits go through a
// connection of the fixture's own and must be committed, because the client under test opens
// another one. The loops put the original value back before the next change, so a failure can be
// put down to the column just touched.
class VerifyTamperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto service = env.service();
    // A line with its own discount (2 x 100 sold for 170), a plain one at
    // another VAT rate, paid in cash: every row kind and every column used.
    ProductSpec discounted = elma(2, 100);
    // The list total stays 2 x 100 = 200 while 170 is paid, so 30 of it has to be booked as line
    // discount.
    discounted.dahiltutar = 170;
    InvoiceResult r = service->create_from_bekleme(bekleme(501, "C001", {discounted, armut(3, 110)}),
                                                   std::string("MERKEZ KASA"), true);
    // A fatal failure in SetUp keeps the test body from running, so the tests may index the key
    // lists without checking them again.
    ASSERT_TRUE(r.success) << r.message;
    archive::TrailStore store(archive::RecordFolders{env.appdata.path() / "Qorvel", env.appdata.path() / "exe"});
    auto trails = store.list_trails();
    ASSERT_EQ(trails.size(), 1u);
    trail = trails.front();
    // The debit row comes first and the payment row second; key_for depends on both the count and
    // this order.
    ASSERT_EQ(trail.carihr_kodlari.size(), 2u);
    ASSERT_EQ(trail.kasahr_kodlari.size(), 1u);
    client = std::make_unique<db::FirebirdErpClient>([this] { return env.db.connect(); });
  }

  // One trail goes in as a list of one, so the front result is the one that belongs to it.
  TransferVerifyResult verify(const archive::InvoiceTrail& t) { return verify_trails(*client, {t}).front(); }

  double value(const std::string& table, const std::string& column, int64_t key) {
    // The connection is opened on first use and then shared by value and set, so a test that edits
    // nothing never opens it.
    if (!con) con = env.connect();
    return con->execute("SELECT " + column + " FROM " + table + " WHERE BLKODU = ?", {key}).rows.at(0).at(0).as_double();
  }
  void set(const std::string& table, const std::string& column, int64_t key, double v) {
    if (!con) con = env.connect();
    con->execute("UPDATE " + table + " SET " + column + " = ? WHERE BLKODU = ?", {v, key});
    // Without the commit the change would stay inside this transaction, and the client, reading
    // over its own connection, would still see the old amount.
    con->commit();
  }

  // The row a column of the table is changed in.
  int64_t key_for(const std::string& table, const std::string& column) const {
    if (table == "FATURA") return trail.blftkodu;
    if (table == "FATURAHR") return trail.faturahr_kodlari.front();
    if (table == "STOKHR") return trail.stokhr_kodlari.front();
    // The two account columns live in different rows: the debit amount in the first, the payment
    // amount in the second. Changing the payment column in the debit row would not touch the
    // amount that is verified.
    if (table == "CARIHR") return column == "KPB_BTUT" ? trail.carihr_kodlari[0] : trail.carihr_kodlari[1];
    return trail.kasahr_kodlari.front();
  }

  // Only a failed check counts; a passing check of the same name gives false.
  static bool names(const TransferVerifyResult& r, const std::string& check) {
    return std::any_of(r.checks.begin(), r.checks.end(),
                       [&](const CheckItem& c) { return !c.ok && c.name == check; });
  }
  static std::string failures(const TransferVerifyResult& r) {
    std::string s;
    for (const auto& c : r.checks)
      if (!c.ok) s += c.name + " [" + c.expected + " / " + c.actual + " / " + c.detail + "]\n";
    return s;
  }

  // Members are destroyed in reverse order, so both the editing connection and the client are gone
  // before the store they use. Keep env first.
  ErpEnv env;
  archive::InvoiceTrail trail;
  std::unique_ptr<db::FirebirdErpClient> client;
  std::unique_ptr<db::Connection> con;  // the hand that changes the rows
};

TEST_F(VerifyTamperTest, UntouchedInvoicePassesEveryCheckIncludingTheNewOnes) {
  // If the service recorded no amounts, the test would not cover the comparison against them, so
  // that is ruled out first.
  ASSERT_FALSE(trail.yazilan.empty());
  const TransferVerifyResult r = verify(trail);
  EXPECT_TRUE(r.ok) << failures(r);
  EXPECT_EQ(r.fail_count(), 0);
  for (const char* name : {"İzdeki tutarlar", "Başlık toplamları", "Satır tutarları", "Stok hareketi tutarları",
                           "Cari/kasa tutarları"}) {
    auto it = std::find_if(r.checks.begin(), r.checks.end(), [&](const CheckItem& c) { return c.name == name; });
    // A check that was never run also leaves the result ok. Requiring each name to be present
    // tells a passed check from a skipped one.
    ASSERT_NE(it, r.checks.end()) << name;
    EXPECT_TRUE(it->ok) << name;
  }
}

TEST_F(VerifyTamperTest, EveryAmountColumnChangedBeyondItsToleranceOrByTenIsReportedByName) {
  int cases = 0;
  for (const char* table : {"FATURA", "FATURAHR", "STOKHR", "CARIHR", "KASAHR"}) {
    for (std::string_view col : amount_columns(table)) {
      const std::string column(col);
      const int64_t key = key_for(table, column);
      const double original = value(table, column, key);
      // One step past the limit: 0.03 against 0.02 for money, 0.002 against 0.001 for quantities.
      const double beyond = is_quantity_column(column) ? 0.002 : 0.03;
      // Both directions are tried, since a comparison that forgot the absolute value would miss
      // one of them.
      for (double delta : {beyond, -beyond, 10.0, -10.0}) {
        set(table, column, key, original + delta);
        const TransferVerifyResult r = verify(trail);
        EXPECT_FALSE(r.ok) << table << "." << column << " " << delta;
        // A failed result alone is not enough: the changed column itself must be named, even if
        // other checks fail along with it.
        EXPECT_TRUE(names(r, std::string(table) + "." + column))
            << table << "." << column << " " << delta << "\n" << failures(r);
        set(table, column, key, original);
        ++cases;
      }
    }
  }
  // The five tables have 36 amount columns, times four changes makes 144 cases. A column dropped
  // from the list would otherwise shorten the loop unnoticed; a new column needs its table's
  // number raised here.
  EXPECT_EQ(cases, 4 * (12 + 13 + 8 + 2 + 1));
  // Proves that every change was taken back, so no case ran on top of a leftover from an earlier
  // one.
  EXPECT_TRUE(verify(trail).ok);
}

// Money read back 0.02 away from the trail, or a quantity 0.001 away, is the
// same invoice: nothing is reported.
TEST_F(VerifyTamperTest, EveryAmountColumnChangedWithinItsToleranceStillPasses) {
  int cases = 0;
  for (const char* table : {"FATURA", "FATURAHR", "STOKHR", "CARIHR", "KASAHR"}) {
    for (std::string_view col : amount_columns(table)) {
      const std::string column(col);
      const int64_t key = key_for(table, column);
      const double original = value(table, column, key);
      // The change is exactly the tolerance, so the comparison has to accept the limit itself,
      // including the rounding error of adding it to a double.
      const double within = is_quantity_column(column) ? QTY_TOL : MONEY_TOL;
      for (double delta : {within, -within}) {
        set(table, column, key, original + delta);
        const TransferVerifyResult r = verify(trail);
        EXPECT_TRUE(r.ok) << table << "." << column << " " << delta << "\n" << failures(r);
        set(table, column, key, original);
        ++cases;
      }
    }
  }
  EXPECT_EQ(cases, 2 * (12 + 13 + 8 + 2 + 1));
}

// Trails of older versions carry no amounts: the pricing of the lines still
// catches what the read-back checks alone let through.
TEST_F(VerifyTamperTest, WithoutRecordedAmountsThePricingStillCatchesLineAmounts) {
  archive::InvoiceTrail old = trail;
  // Only the copy loses its amounts; the row keys stay, so the rows can still be read back.
  old.yazilan.clear();
  // The baseline has to pass without recorded amounts, or the failures below would prove nothing.
  EXPECT_TRUE(verify(old).ok) << failures(verify(old));
  const int64_t line = trail.faturahr_kodlari.front();
  struct Case {
    const char* table;
    const char* column;
    int64_t key;
    const char* reported;
  };
  // The reported name is often not the column changed: the fault shows up in the figure that no
  // longer agrees. A line's KPB_KDVLI_TUTAR raised by 0.06, for example, is reported as the
  // header's TOPLAM_GENEL_KPB, because the lines no longer add up to it.
  const Case cases[] = {
      {"FATURAHR", "KPB_KDVLI_TUTAR", line, "FATURA.TOPLAM_GENEL_KPB"},
      {"FATURAHR", "KPB_ARA_TUTAR", line, "FATURAHR.KPB_TOPLAM_TUTAR"},
      {"FATURAHR", "KPB_IND_TUTAR", line, "STOKHR.KPB_TUTARI"},
      {"FATURAHR", "KPB_KDV_HARICFY", line, "STOKHR.KPB_FIYATI"},
      {"FATURA", "TOPLAM_KDV_KPB", trail.blftkodu, "FATURA.TOPLAM_KDV_KPB"},
      {"CARIHR", "KPB_BTUT", trail.carihr_kodlari[0], "CARIHR.KPB_BTUT"},
      {"KASAHR", "KPB_GLTUT", trail.kasahr_kodlari[0], "KASAHR.KPB_GLTUT"},
  };
  for (const Case& c : cases) {
    const double original = value(c.table, c.column, c.key);
    // Beyond the tolerance of a sum against its total (0.05), so every check sees it.
    for (double delta : {0.06, 10.0}) {
      set(c.table, c.column, c.key, original + delta);
      const TransferVerifyResult r = verify(old);
      EXPECT_TRUE(names(r, c.reported)) << c.column << " " << delta << "\n" << failures(r);
      set(c.table, c.column, c.key, original);
    }
  }
}

TEST_F(VerifyTamperTest, AnAccountRowRemovedByHandIsReported) {
  con = env.connect();
  // The trail still lists this key, so verification looks for a row that no longer exists.
  con->execute("DELETE FROM KASAHR WHERE BLKODU = ?", {trail.kasahr_kodlari[0]});
  con->commit();
  const TransferVerifyResult r = verify(trail);
  EXPECT_TRUE(names(r, "KASAHR satırı")) << failures(r);
}

TEST_F(VerifyTamperTest, TheTrailKeepsTheWrittenAmountsOfEveryRow) {
  std::vector<std::string> tables;
  for (const auto& t : trail.yazilan) tables.push_back(t.table);
  // The whole list is compared, so a missing table, an extra one or another order fails.
  EXPECT_EQ(tables, (std::vector<std::string>{"FATURA", "FATURAHR", "STOKHR", "CARIHR", "KASAHR"}));
  const auto& header = trail.yazilan.front().rows.at(0);
  EXPECT_EQ(header.blkodu, trail.blftkodu);
  auto genel = std::find_if(header.values.begin(), header.values.end(),
                            [](const auto& v) { return v.first == "TOPLAM_GENEL_KPB"; });
  ASSERT_NE(genel, header.values.end());
  // The header amount and the trail's own total have to be the same double, not merely within the
  // money tolerance.
  EXPECT_DOUBLE_EQ(genel->second, trail.toplam);
}

}  // namespace
}  // namespace qorvel::invoice::testing

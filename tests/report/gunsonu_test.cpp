// A day on a real embedded store with a sale in every state, each reached by
// the program's own paths (or, for the second invoice, by another program),
// reconciled and checked against sums the test takes from the database itself.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "archive/invoice_trail.h"
#include "archive/silinenler.h"
#include "db/archive_restore.h"
#include "db/erp_factory.h"
#include "invoice/trail_undo.h"
#include "report/gunsonu.h"
#include "report/gunsonu_export.h"
#include "transfer_fixture.h"
#include "util/clock.h"

namespace qorvel::report {
namespace {

using invoice::testing::armut;
using invoice::testing::bekleme;
using invoice::testing::elma;
using invoice::testing::kiraz;
using transfer::testing::TransferStore;

// Cash box given to the transfers of the day, so the invoices they write are closed at once and
// not left open.
const std::optional<std::string> kKasa("MERKEZ KASA");

std::string today() { return util::iso_date(util::system_clock().now()); }

// The program's client whose removals fail after the invoice committed, as
// when the program dies before the removal.
class FailingRemoval : public db::FirebirdClient {
 public:
  using db::FirebirdClient::FirebirdClient;
  // Wraps the real claim, so locking, commit and rollback still work on the real connection and
  // just the removal fails. The wrapper owns the inner claim.
  std::unique_ptr<db::BeklemeClaim> claim_bekleme() override {
    class Claim : public db::BeklemeClaim {
     public:
      explicit Claim(std::unique_ptr<db::BeklemeClaim> inner) : inner_(std::move(inner)) {}
      bool lock(int64_t k) override { return inner_->lock(k); }
      int64_t remove(int64_t) override { throw RuntimeError("lock conflict on no wait transaction"); }
      db::Connection* connection() override { return inner_->connection(); }
      void commit() override { inner_->commit(); }
      void rollback() override { inner_->rollback(); }

     private:
      std::unique_ptr<db::BeklemeClaim> inner_;
    };
    // The qualified call reaches the base version; an unqualified one would call this override
    // again without end.
    return std::make_unique<Claim>(db::FirebirdClient::claim_bekleme());
  }
  // Covers removal outside a claim as well, so no path can take the sale off the pending list.
  int64_t delete_bekleme(int64_t) override { throw RuntimeError("lock conflict on no wait transaction"); }
};

class GunSonuTest : public ::testing::Test {
 protected:
  // Taken before any sale is rung up. report() asks for the range from this day to the current
  // one, so a test that runs past midnight still finds its sales.
  void SetUp() override { day_from = today(); }

  // A sale rung up today by the cashier, as the point of sale writes it.
  db::BeklemeRow sale(int64_t key, std::vector<invoice::testing::ProductSpec> products, const std::string& sube = "TRG") {
    db::BeklemeRow r = bekleme(key, "C001", products);
    r.sube_kodu = sube;
    db::BeklemeFullRecord rec = transfer::testing::full_record(r);
    const util::LocalTime t = util::system_clock().now();
    rec.push_back({"FAT_TARIHI", db::Value(db::DateTime{t.year, t.month, t.day, t.hour, t.minute, t.second, 0})});
    store.pending()->insert_bekleme_full(rec);
    return *store.pending()->get_bekleme(key);
  }

  transfer::BatchReport batch(const std::vector<db::BeklemeRow>& rows) {
    // The client must stay alive for the whole run, because the environment refers to it.
    auto client = store.pending();
    return transfer::TransferRun(store.env(*client, false, &diag)).batch(rows, {}, kKasa, true);
  }

  // Returns the first trail of the sale that has not been undone. A miss is recorded as a failure
  // without stopping the test, and the caller gets an empty trail.
  archive::InvoiceTrail trail_of(int64_t sale_key) {
    for (const auto& t : archive::TrailStore(store.folders).list_trails())
      for (int64_t k : t.all_bekleme_blkodlari())
        if (k == sale_key && !t.undone) return t;
    ADD_FAILURE() << "no trail for " << sale_key;
    return {};
  }

  GunSonu report(const std::optional<std::string>& sube = std::nullopt) {
    auto client = store.pending();
    const config::AppConfig cfg = transfer::testing::store_config(store.files.db);
    auto erp = db::make_firebird_erp_client(cfg.firebird, cfg);
    return build_gunsonu({client.get(), erp.get(), store.folders}, make_query(day_from, today(), sube));
  }

  // VAT-included amounts of live invoice lines by sale, as the database holds them.
  std::map<int64_t, double> live_lines() {
    std::map<int64_t, double> out;
    auto con = store.erp.connect();
    // The extra field EKBILGI_1 on each invoice line holds the key of its sale as text. A cancel
    // or delete flag that is null counts as not set, hence the COALESCE. The key goes through
    // std::stoll, so a live line without a number there would throw.
    for (const auto& row : con->execute("SELECT H.EKBILGI_1, H.KPB_KDVLI_TUTAR FROM FATURAHR H JOIN FATURA F ON "
                                        "F.BLKODU = H.BLFTKODU WHERE COALESCE(F.IPTAL, 0) = 0 AND "
                                        "COALESCE(F.SILINDI, 0) = 0").rows)
      out[std::stoll(row.at(0).as_text())] += row.at(1).as_double();
    con->close();
    return out;
  }

  // Builds the day: one sale per state.
  void build_day() {
    batch({sale(101, {elma()})});                                   // invoiced
    const db::BeklemeRow split = sale(102, {elma(), armut()});      // part invoiced
    {
      auto client = store.pending();
      auto products = parser::parse_dataset(split.dataset);
      // Transfers just the first product, elma at 60, and leaves armut at 110 pending.
      transfer::TransferRun(store.env(*client, false, &diag))
          .products_subset(split, {products.front()}, products, kKasa, true, "Seçili ürün aktarımı");
    }
    sale(103, {kiraz()});                                           // left pending
    {
      const db::BeklemeRow gone = sale(104, {armut()});             // deleted by hand
      auto client = store.pending();
      transfer::TransferRun(store.env(*client, false, &diag)).delete_records({gone});
    }
    batch({sale(105, {elma(2)})});                                  // invoiced, then undone
    {
      auto client = store.pending();
      const config::AppConfig cfg = transfer::testing::store_config(store.files.db);
      auto erp = db::make_firebird_erp_client(cfg.firebird, cfg);
      const archive::TrailStore trails(store.folders);
      // A failed ASSERT ends only build_day; the calling test carries on with an unfinished day
      // and fails on its own checks.
      ASSERT_EQ(invoice::undo_trails(*erp, *client, trails, {trail_of(105)}).done, 1);
    }
    batch({sale(107, {armut(2)})});                                 // invoiced, then restored
    {
      auto client = store.pending();
      const archive::DeletedArchive archive(store.folders);
      std::vector<archive::ArchivedRecord> copies;
      for (const auto& r : archive.list_records())
        if (r.blkodu == 107) copies.push_back(r);
      // Puts the sale back on the pending list while its invoice stays, which differs from 105,
      // where the invoice itself was undone.
      ASSERT_EQ(db::restore_archived(*client, archive, copies).restored, 1);
    }
    batch({sale(108, {elma()})});                                   // and a second invoice by another program
    {
      auto con = store.erp.connect();
      con->execute("INSERT INTO FATURA (BLKODU, FATURA_NO, CARIKODU, TARIHI, TOPLAM_GENEL_KPB, IPTAL, SILINDI, "
                   "SUBE_KODU, KAYDEDEN) VALUES (5001, 'ELLE0001', 'C001', CURRENT_TIMESTAMP, 60, 0, 0, 'TRG', 'x')");
      // The 108 in EKBILGI_1 is what ties this invoice to the sale. No trail is written for it,
      // and its 60 matches the sale's first invoice.
      con->execute("INSERT INTO FATURAHR (BLKODU, BLFTKODU, STOKKODU, MIKTARI, KDV_ORANI, KPB_KDVLI_TUTAR, EKBILGI_1) "
                   "VALUES (5001, 5001, 'A-100', 1, 20, 60, '108')");
      // The report opens its own connection and sees the two rows only once they are committed.
      con->commit();
      con->close();
    }
    batch({sale(109, {kiraz(3)})});                                 // its trail removed
    // Sale and invoice stay as they are; just the record linking them goes.
    archive::TrailStore(store.folders).delete_trail_file(trail_of(109).path);
    {
      FailingRemoval failing(transfer::testing::store_settings(store.files.db), "sube");
      // The invoice commits but the sale cannot be removed, so it ends up both invoiced and
      // pending. sale() uses a client of its own and is not affected by the failing one.
      transfer::TransferRun(store.env(failing, false, &diag)).batch({sale(106, {kiraz(2)})}, {}, kKasa, true);
    }
    sale(110, {armut()}, "IZM");                                    // another branch, pending
  }

  TransferStore store;
  std::ostringstream diag;
  std::string day_from;
};

// The pointer leads into the report passed in and is valid only as long as that report lives.
const SaleReport* find(const GunSonu& g, int64_t key) {
  for (const auto& r : g.sales)
    if (r.blkodu == key) return &r;
  return nullptr;
}

TEST_F(GunSonuTest, EverySaleOfTheDayGetsItsStateAndTheTotalsAddUp) {
  build_day();
  const GunSonu g = report();
  const std::vector<std::pair<int64_t, SaleState>> expected = {
      {101, SaleState::faturalandi}, {102, SaleState::kismi},          {103, SaleState::beklemede},
      {104, SaleState::elle_silindi}, {105, SaleState::geri_alindi},   {106, SaleState::yarim_kalmis},
      {107, SaleState::faturali_beklemede}, {108, SaleState::iki_faturada}, {109, SaleState::izi_yok},
      {110, SaleState::beklemede}};
  ASSERT_EQ(g.sales.size(), expected.size()) << gunsonu_text(g) << diag.str();
  for (const auto& [key, state] : expected) {
    const SaleReport* r = find(g, key);
    ASSERT_NE(r, nullptr) << key;
    // Compares the texts rather than the enum values so that a failure names both states.
    EXPECT_EQ(state_text(r->state), std::string(state_text(state))) << key << ": " << r->aciklama;
    // No sale in this day has an amount that fails to add up, so attention follows from the state
    // alone.
    EXPECT_EQ(r->dikkat, needs_attention(state)) << key << ": " << r->aciklama;
  }
  EXPECT_NE(find(g, 104)->aciklama.find("kasiyer"), std::string::npos) << find(g, 104)->aciklama;
  EXPECT_NE(find(g, 108)->aciklama.find("ELLE0001"), std::string::npos);

  // Attention first: the five states that need it lead the list.
  for (size_t i = 0; i < g.sales.size(); ++i) EXPECT_EQ(g.sales[i].dikkat, i < 5) << g.sales[i].blkodu;
  EXPECT_EQ(g.attention.size(), 5u);
  EXPECT_EQ(gunsonu_exit_code(g), 1);

  // Invoice totals: the live lines the database holds for the day's sales.
  const std::map<int64_t, double> lines = live_lines();
  double invoiced = 0;
  for (const auto& [key, state] : expected) {
    // A sale with no live invoice line is missing from the map and must report 0.
    const double own = lines.count(key) ? lines.at(key) : 0.0;
    invoiced += own;
    EXPECT_NEAR(find(g, key)->fatura_toplam, own, 0.005) << key;
  }
  EXPECT_NEAR(g.fatura_toplam, invoiced, 0.005);
  // Sales as rung up: elma 60, armut 110, kiraz 30 a piece.
  const double rung = 60 + (60 + 110) + 30 + 110 + 120 + 60 + 220 + 60 + 90 + 110;
  // The terms run in key order from 101 to 110 and add up to 1030. Each sale counts once at its
  // full value, whether it was split, undone, deleted or invoiced twice.
  EXPECT_NEAR(g.satis_toplam, rung, 0.005) << gunsonu_text(g);
  // The part still pending of 102 is its armut.
  EXPECT_NEAR(find(g, 102)->kalan, 110, 0.005);
  EXPECT_NEAR(find(g, 102)->fatura_toplam, 60, 0.005);

  // Closed with the cash box, except the other program's open invoice.
  double kasa = 0, acik = 0;
  // The conditional picks which of the two sums receives the amount; all groups other than the
  // open one count as cash box.
  for (const auto& t : g.by_odeme) (t.ad == "Açık" ? acik : kasa) += t.fatura;
  EXPECT_NEAR(acik, 60, 0.005);
  EXPECT_NEAR(kasa + acik, invoiced, 0.005);
  // The breakdowns by VAT rate and by branch must reach the same totals as the sales list, so an
  // amount without a group would show up as a gap.
  double by_rate = 0;
  for (const auto& t : g.by_kdv) by_rate += t.fatura;
  EXPECT_NEAR(by_rate, invoiced, 0.005);
  double by_branch = 0;
  for (const auto& t : g.by_sube) by_branch += t.satis;
  EXPECT_NEAR(by_branch, rung, 0.005);
}

TEST_F(GunSonuTest, OneBranchLeavesTheOthersOutAndACleanDayNeedsNoAttention) {
  batch({sale(201, {elma()}), sale(202, {armut()})});
  sale(203, {kiraz()}, "IZM");
  const GunSonu all = report();
  EXPECT_EQ(all.sales.size(), 3u) << gunsonu_text(all);
  // The pending sale of the other branch does not disturb this: waiting alone is no reason for
  // attention.
  EXPECT_EQ(gunsonu_exit_code(all), 0) << gunsonu_text(all);

  // Lower case on purpose of the filter: the sale was stored under IZM, and the branch has to
  // match regardless.
  const GunSonu izm = report("izm");
  ASSERT_EQ(izm.sales.size(), 1u);
  EXPECT_EQ(izm.sales[0].blkodu, 203);
  EXPECT_NEAR(izm.satis_toplam, 30, 0.005);
  EXPECT_NEAR(izm.fatura_toplam, 0, 0.005);
}

TEST_F(GunSonuTest, AnInvoiceChangedAfterwardsShowsItsDifference) {
  batch({sale(301, {elma(), kiraz()})});
  {
    auto con = store.erp.connect();
    // Raises just the kiraz line of the invoice, from 30 to 35, behind the program's back. The
    // sale stays at 60 + 30 = 90 while its invoice becomes 95.
    con->execute("UPDATE FATURAHR SET KPB_KDVLI_TUTAR = KPB_KDVLI_TUTAR + 5 WHERE EKBILGI_1 = '301' AND STOKKODU = 'C-300'");
    con->commit();
    con->close();
  }
  const GunSonu g = report();
  const SaleReport* r = find(g, 301);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->state, SaleState::faturalandi);
  EXPECT_NEAR(r->fark, 5, 0.005);
  // The state is still the normal invoiced one, so here the flag comes from the amount and not
  // from the state.
  EXPECT_TRUE(r->dikkat);
  EXPECT_NE(r->aciklama.find("Tutar farkı"), std::string::npos) << r->aciklama;
  EXPECT_EQ(gunsonu_exit_code(g), 1);
}

}  // namespace
}  // namespace qorvel::report

// The reconciliation's rules without a database: queries, states from
// hand-made facts, discounts and the export's field rules.
#include <gtest/gtest.h>

#include "report/gunsonu.h"
#include "report/gunsonu_export.h"
#include "report/local_day.h"
#include "report/reconcile.h"
#include "report/sale_record.h"
#include "invoice_fixture.h"
#include "util/errors.h"

namespace qorvel::report {
namespace {

TEST(GunSonuQueryTest, DaysAreCheckedAndTheBranchTrimmed) {
  // An empty end day means the start day, and a branch of blanks means no branch filter at all.
  const GunSonuQuery q = make_query(" 2026-02-28 ", "", std::string("  "));
  EXPECT_EQ(q.from, "2026-02-28");
  EXPECT_EQ(q.to, "2026-02-28");
  EXPECT_FALSE(q.sube);
  EXPECT_EQ(*make_query("2026-01-01", "2026-01-31", std::string(" TRG ")).sube, "TRG");
  // Accepts just real calendar days in the full zero-padded form; unlike the end day, an empty
  // start day is an error.
  for (const char* bad : {"2026-02-30", "2026-2-03", "26-02-03", "2026/02/03", "", "2026-13-01"})
    EXPECT_THROW(make_query(bad), ValueError) << bad;
  EXPECT_THROW(make_query("2026-02-03", "2026-02-01"), ValueError);
  // Both end months count, however few of their days are covered, and the list runs on across the
  // new year.
  EXPECT_EQ(months_of(make_query("2025-11-30", "2026-02-01")),
            (std::vector<std::string>{"2025-11", "2025-12", "2026-01", "2026-02"}));
}

TEST(GunSonuExportTest, FieldsThatWouldBreakTheFileOrRunAsFormulasAreQuoted) {
  // An apostrophe in front stops a spreadsheet from evaluating the field. It goes inside the
  // quotes when both are needed, and +1 shows that it does not bring quotes by itself.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Ali", "Ali"},
      {"a;b", "\"a;b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "'+1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"iki\nsatır", "\"iki\nsatır\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(csv_field(in), out) << in;
  EXPECT_EQ(csv_money(1240.5), "1240,50");
  // The double nearest to 3.005 lies just below it, so it rounds to 3,00. Negative amounts get no
  // apostrophe.
  EXPECT_EQ(csv_money(-3.005), "-3,00");
}

TEST(GunSonuStatesTest, StateTextsRoundTrip) {
  // Relies on the states being numbered from 0 without gaps; a new state needs the count raised
  // and a text of its own.
  for (int i = 0; i < SALE_STATE_COUNT; ++i) {
    const auto s = static_cast<SaleState>(i);
    EXPECT_EQ(state_of_text(state_text(s)), s);
  }
  EXPECT_FALSE(state_of_text("yok böyle"));
}

// Puts the whole amount on one sale and under the 20 % rate.
ErpInvoice invoice_of(int64_t key, const std::string& no, int64_t sale, double tutar) {
  ErpInvoice inv;
  inv.blftkodu = key;
  inv.fatura_no = no;
  inv.sales[sale] = {1, tutar, {{20.0, tutar}}};
  return inv;
}

// Matches an invoice from invoice_of when both key and number are the same.
archive::InvoiceTrail trail_of(int64_t key, const std::string& no, int64_t sale) {
  archive::InvoiceTrail t;
  t.blftkodu = key;
  t.fatura_no = no;
  t.bekleme_blkodlari = {sale};
  return t;
}

TEST(GunSonuStatesTest, ProductSubsetInvoicesAreNotDuplicatesButASecondWholeOneIs) {
  DayFacts f;
  f.query = make_query("2026-05-26");
  archive::PartialTransferEvent part;
  part.bekleme_blkodu = 7;
  part.blftkodu = 1;
  part.transferred_total = 60;
  part.created_at = "2026-05-26T10:00:00";
  f.partials = {part};
  f.invoices = {invoice_of(1, "A1", 7, 60), invoice_of(2, "A2", 7, 110)};
  f.trails = {trail_of(1, "A1", 7), trail_of(2, "A2", 7)};
  // What was left of the sale after the part transfer: 110, so the sale was worth 60 + 110 = 170
  // and equals its two invoices.
  ArchivedSale rest{{7, "C001", "", "TRG", "kasiyer", "", 110, 0}, "2026-05-26T10:05:00", "sa", {}};
  f.archived = {rest};
  GunSonu g = reconcile(f);
  ASSERT_EQ(g.sales.size(), 1u);
  EXPECT_EQ(g.sales[0].state, SaleState::faturalandi) << g.sales[0].aciklama;
  EXPECT_NEAR(g.sales[0].satis_toplam, 170, 1e-9);
  EXPECT_NEAR(g.sales[0].fark, 0, 1e-9);

  // A second invoice of 110 repeats the remainder, which no part transfer accounts for.
  f.invoices.push_back(invoice_of(3, "A3", 7, 110));
  f.trails.push_back(trail_of(3, "A3", 7));
  g = reconcile(f);
  EXPECT_EQ(g.sales[0].state, SaleState::iki_faturada) << g.sales[0].aciklama;

  // A trail whose number differs names another invoice that reused the key.
  f.invoices.pop_back();
  f.trails.back() = trail_of(2, "B9", 7);
  // Leaves the trails of A1 and B9. B9 has the key of A2 but not its number, so A2 is left without
  // a trail.
  f.trails.erase(f.trails.begin() + 1);
  g = reconcile(f);
  EXPECT_EQ(g.sales[0].state, SaleState::izi_yok) << g.sales[0].aciklama;
}

TEST(GunSonuStatesTest, ADocumentDiscountExplainsTheInvoiceBeingHigher) {
  // Products worth 170 sold for 153; the same total on its products' gross is no discount.
  const std::string dataset = invoice::testing::dataset_of({invoice::testing::elma(), invoice::testing::armut()});
  EXPECT_NEAR(document_discount(153, dataset, std::nullopt), 17, 1e-9);
  EXPECT_EQ(document_discount(170, dataset, std::nullopt), 0.0);
  // Without the products there is no gross to compare with, so no discount can be claimed.
  EXPECT_EQ(document_discount(153, std::nullopt, std::nullopt), 0.0);
  DayFacts f;
  f.query = make_query("2026-05-26");
  f.invoices = {invoice_of(1, "A1", 9, 170)};
  f.trails = {trail_of(1, "A1", 9)};
  f.archived = {{{9, "C001", "", "TRG", "kasiyer", "", 153, 17}, "2026-05-26T11:00:00", "sa", {}}};
  GunSonu g = reconcile(f);
  EXPECT_EQ(g.sales[0].state, SaleState::faturalandi);
  EXPECT_NEAR(g.sales[0].fark, 17, 1e-9);
  EXPECT_FALSE(g.sales[0].dikkat) << g.sales[0].aciklama;
  EXPECT_NEAR(g.belge_iskonto, 17, 1e-9);
  // The difference of 17 is still there but no longer explained, and that alone calls for
  // attention.
  f.archived[0].record.belge_iskonto = 0;
  EXPECT_TRUE(reconcile(f).sales[0].dikkat);
}

}  // namespace
}  // namespace qorvel::report

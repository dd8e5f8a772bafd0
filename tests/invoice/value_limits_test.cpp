// Values no invoice can hold, on a fresh embedded Firebird store: the service
// refuses the record with nothing written, and the preview's pre-flight shows
// the same line on the draft.
#include <gtest/gtest.h>

#include <algorithm>

#include "invoice/preflight.h"
#include "invoice_fixture.h"
#include "util/text.h"

namespace qorvel::invoice::testing {
namespace {

// The record's product list with `field=value` added to every block.
db::BeklemeRow with_field(db::BeklemeRow r, const std::string& field) {
  // r is a copy, so the caller's record stays unchanged. It must hold a dataset, since the
  // optional is dereferenced here.
  std::string& text = *r.dataset;
  for (size_t at = text.find("KPB_KDV_DAHILTUTAR="); at != std::string::npos;
       at = text.find("KPB_KDV_DAHILTUTAR=", at + field.size() + 3)) {
    // The insert moves the marker right by field.size() + 2, and the search resumes one character
    // past its new start, so the same marker is not found again. With the 14 characters of
    // ISK_ORAN_1=250 inserted at 100, the marker moves to 116 and the search goes on from 117.
    text.insert(at, field + "\r\n");
  }
  return r;
}

class ValueLimitsTest : public ::testing::Test {
 protected:
  std::vector<std::string> preflight(const db::BeklemeRow& record) {
    auto service = env.service();
    auto con = service->client().connect();
    Preflight check(service->client(), *con, invoice_settings());
    products = parser::parse_dataset(record.dataset);
    PreflightDraft d;
    d.records = {&record};
    d.products = &products;
    // Turns off the comparison with the record's toplam, so that warning cannot mix with the
    // findings on the values.
    d.full_transfer = false;
    auto out = check.warnings(d);
    con->close();
    return out;
  }
  // Called after each refused record, so rows left behind by a partial write are pinned on the
  // case that caused them.
  void expect_nothing_written() {
    for (const char* t : {"FATURA", "FATURAHR", "STOKHR", "CARIHR", "KASAHR"}) EXPECT_EQ(env.count(t), 0) << t;
  }

  ErpEnv env;
  std::vector<parser::BeklemeProduct> products;
};

TEST_F(ValueLimitsTest, HostileValuesAreRefusedByTheServiceAndShownByThePreflight) {
  struct Case {
    db::BeklemeRow record;
    std::string finding;
  };
  // In the last case 5e9 fits on each line, but 5e9 + 5e9 = 1e10 does not fit the total. The price
  // of 0.001 keeps each amount at 5e6, so the quantity is what fails.
  const Case cases[] = {
      {bekleme(1, "C001", {elma(1e308, 60)}), "Satır 1 (Elma): miktar 1e+308 ERP sütununun tutabileceğinden büyük."},
      {bekleme(2, "C001", {elma(1e10, 1)}), "Satır 1 (Elma): miktar 1e+10 ERP sütununun tutabileceğinden büyük."},
      {bekleme(3, "C001", {elma(), elma(1, 1e308)}),
       "Satır 2 (Elma): KDV dahil birim fiyat 1e+308 ERP sütununun tutabileceğinden büyük."},
      {bekleme(4, "C001", {armut(1, 110, 1e300)}), "Satır 1 (Armut): KDV oranı %1e+300 — 0 ile 100 arasında olmalı."},
      {bekleme(5, "C001", {kiraz(), armut(1, 110, -8)}),
       "Satır 2 (Armut): KDV oranı %-8 — 0 ile 100 arasında olmalı."},
      {with_field(bekleme(6, "C001", {elma(2, 100)}), "ISK_ORAN_1=250"),
       "Satır 1 (Elma): iskonto oranı %250 — 0 ile 100 arasında olmalı."},
      {bekleme(7, "C001", {elma(5e9, 0.001), armut(5e9, 0.001)}),
       "Fatura toplamları: miktar toplamı 1e+10 ERP sütununun tutabileceğinden büyük."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finding);
    const auto warnings = preflight(c.record);
    // Searched for, not compared with the whole list, as other warnings may stand beside it. Both
    // paths give the same finding behind different prefixes.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Aktarılamaz — " + c.finding), warnings.end())
        << util::join(warnings, "\n");
    const InvoiceResult r = env.service()->create_from_bekleme(c.record, std::string("MERKEZ KASA"), true);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Fatura eklenirken hata: " + c.finding);
    expect_nothing_written();
  }
}

TEST_F(ValueLimitsTest, LargeButHoldableValuesAreWrittenWithoutAFinding) {
  // Accepted extremes: an amount of 1000 x 1e6 = 1e9 and a VAT rate of exactly 100, the upper end
  // of the range.
  const db::BeklemeRow record = bekleme(8, "C001", {elma(1000, 1e6), armut(1, 110, 100), kiraz(0.5, 30)});
  EXPECT_TRUE(preflight(record).empty()) << util::join(preflight(record), "\n");
  const InvoiceResult r = env.service()->create_from_bekleme(record, std::string("MERKEZ KASA"), true);
  EXPECT_TRUE(r.success) << r.message;
  EXPECT_EQ(env.count("FATURAHR"), 3);
}

TEST_F(ValueLimitsTest, NegativeQuantitiesAreShownOnTheDraft) {
  // These lines lack the "Aktarılamaz" prefix of a refusal. Numbering follows the position in the
  // product list, so Kiraz is Satır 3 although Armut has no finding.
  const auto warnings = preflight(bekleme(9, "C001", {elma(-2, 60), armut(), kiraz(-1.5, 30)}));
  EXPECT_EQ(warnings, (std::vector<std::string>{"Satır 1 (Elma): miktar negatif (-2).",
                                                "Satır 3 (Kiraz): miktar negatif (-1.5)."}));
}

}  // namespace
}  // namespace qorvel::invoice::testing

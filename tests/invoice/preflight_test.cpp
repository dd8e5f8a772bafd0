// The pre-flight check of a transfer on a fresh embedded Firebird store.
#include <gtest/gtest.h>

#include "db/firebird_erp.h"
#include "invoice/preflight.h"
#include "invoice_fixture.h"

namespace qorvel::invoice::testing {
namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own ErpEnv, and
// invoice numbers written by one test cannot collide with those of another.
class PreflightTest : public ::testing::Test {
 protected:
  std::vector<std::string> check(const std::vector<db::BeklemeRow>& records, bool full = true,
                                 const config::AppConfig& settings = invoice_settings()) {
    // The draft below takes a pointer to this member, so the list is rebuilt first and must not
    // change until warnings() returns. The products of several records are appended in record
    // order.
    products.clear();
    for (const auto& r : records) {
      for (auto& p : parser::parse_dataset(r.dataset)) products.push_back(p);
    }
    auto client = env.service(settings);  // the service's own client and lookups
    auto con = client->client().connect();
    Preflight check(client->client(), *con, settings);
    PreflightDraft d;
    // These pointers lead into the caller's vector; the draft owns neither the records nor the
    // products.
    for (const auto& r : records) d.records.push_back(&r);
    d.products = &products;
    d.full_transfer = full;
    auto out = check.warnings(d);
    con->close();
    return out;
  }

  ErpEnv env;
  std::vector<parser::BeklemeProduct> products;
};

TEST_F(PreflightTest, CleanDraftHasNoWarning) {
  EXPECT_TRUE(check({bekleme(7, "C001", {elma(2), armut(), kiraz()})}).empty());
}

TEST_F(PreflightTest, EachSurpriseIsNamed) {
  db::BeklemeRow discounted = bekleme(7, "C001", {elma(1, 60.5), armut(1, 110)});
  discounted.toplam = 161.98;  // a document discount that the invoice does not carry
  db::BeklemeRow unknown_product = bekleme(8, "C001", {elma(), {"Z-999", "", "Bilinmeyen ürün", 1, 20, 5, 5}});
  db::BeklemeRow unknown_customer = bekleme(9, "C999", {elma()});
  struct Case {
    db::BeklemeRow record;
    std::string starts;
    bool refused;  // the invoice service would refuse the record for it
  } cases[] = {
      {discounted, "Fatura toplamı kayıttaki toplamdan farklı: 170,50 ₺ / 161,98 ₺", false},
      {unknown_product, "Z-999", true},
      {unknown_customer, "Cari kodu ERP'de yok: C999", true},
  };
  for (const Case& c : cases) {
    const auto w = check({c.record});
    ASSERT_EQ(w.size(), 1u) << c.starts;
    EXPECT_NE(w[0].find(c.starts), std::string::npos) << w[0];
    // The class of the text has to match what the service does with the same record on the next
    // line. A plain warning, such as 170.50 against 161.98, still lets the invoice be written.
    EXPECT_EQ(is_refusal(w[0]), c.refused) << w[0];
    EXPECT_EQ(env.service()->create_from_bekleme(c.record).success, !c.refused) << w[0];
  }
  // The exact form of the total line.
  EXPECT_EQ(check({discounted})[0], "Fatura toplamı kayıttaki toplamdan farklı: 170,50 ₺ / 161,98 ₺");
  // Within 0.05 the totals agree; a product subset is not compared with the record.
  discounted.toplam = 170.46;
  // 170.50 - 170.46 = 0.04, inside the tolerance.
  EXPECT_TRUE(check({discounted}).empty());
  discounted.toplam = 100;
  // The gap is now 70.50, yet full_transfer = false switches the comparison off.
  EXPECT_TRUE(check({discounted}, false).empty());
}

// The records' totals are added up before the comparison: 60 + 110 agrees with the products, while
// lowering the second record to 100 gives 160 against 170.
TEST_F(PreflightTest, MergedDraftComparesWithTheSumOfItsRecords) {
  EXPECT_TRUE(check({bekleme(7, "C001", {elma()}), bekleme(8, "C001", {armut()})}).empty());
  db::BeklemeRow second = bekleme(8, "C001", {armut()});
  second.toplam = 100;
  const auto w = check({bekleme(7, "C001", {elma()}), second});
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0], "Fatura toplamı kayıttaki toplamdan farklı: 170,00 ₺ / 160,00 ₺");
}

TEST_F(PreflightTest, TemplateWithoutDigitsGivesANumberAlreadyPresent) {
  config::AppConfig settings = invoice_settings();
  settings.invoice.evrak_no_trg = "SABIT";
  // With no digit to count up, SABIT is itself the number. It is free here, taken by the write
  // below, and then reported for the next record.
  EXPECT_TRUE(check({bekleme(7, "C001", {elma()})}, true, settings).empty());
  auto written = env.service(settings)->create_from_bekleme(bekleme(7, "C001", {elma()}));
  ASSERT_TRUE(written.success) << written.message;
  ASSERT_EQ(written.fatura_no, "SABIT");
  const auto w = check({bekleme(8, "C001", {elma()})}, true, settings);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0], "Fatura numarası SABIT ERP'de zaten var (şablon SABIT).");
  // A numbered template always moves past the numbers present.
  ASSERT_TRUE(env.service()->create_from_bekleme(bekleme(9, "C001", {elma()})).success);
  EXPECT_TRUE(check({bekleme(10, "C001", {elma()})}).empty());
}

}  // namespace
}  // namespace qorvel::invoice::testing

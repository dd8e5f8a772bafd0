// A trail whose key now holds another invoice (the key was drawn again after
// the engine died) is never acted on: undo refuses and names both sales, the
// check reports it, and both mark the trail stale.
#include <gtest/gtest.h>

#include <sstream>

#include "archive/invoice_trail.h"
#include "archive/silinenler.h"
#include "db/archive_restore.h"
#include "db/firebird_erp.h"
#include "invoice/record_invoices.h"
#include "invoice/invoice_identity.h"
#include "invoice/trail_undo.h"
#include "invoice/transfer_verify.h"
#include "transfer_fixture.h"
#include "util/json_file.h"

namespace qorvel::transfer::testing {
namespace {

using invoice::testing::bekleme;
using invoice::testing::elma;
using invoice::testing::kiraz;

// What a trail left by a dead run records differently from the invoice that
// took its key afterwards.
struct StaleCase {
  const char* name;
  const char* field;
  util::Json value;
  bool verify_stale;  // another sale on the lines: the check marks it too
};

class StaleTrailTest : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleTrailTest, UndoRefusesAndTheInvoiceStays) {
  const StaleCase& c = GetParam();
  TransferStore store;
  std::ostringstream diag;
  const auto row = bekleme(41, "C001", {elma(), kiraz()});
  store.add(row);
  auto pending = store.pending();
  TransferRun(store.env(*pending, false, &diag)).batch({row}, {}, std::string("MERKEZ KASA"), true);
  const archive::TrailStore trails(store.folders);
  auto list = trails.list_trails();
  ASSERT_EQ(list.size(), 1u) << diag.str();
  const archive::InvoiceTrail own = list.front();

  // The dead run's trail: the same key, another sale's content.
  const fs::path stale_path = own.path.parent_path() / "0000001_20260101_000000.json";
  util::Json j = util::read_json_file(own.path);
  j[c.field] = c.value;
  if (std::string(c.field) == "bekleme_blkodlari") j["bekleme_blkodu"] = c.value.front();
  util::write_json_file(stale_path, j);
  auto stale = archive::read_trail(stale_path);
  ASSERT_TRUE(stale);

  db::FirebirdErpClient erp([&] { return store.erp.connect(); });
  const auto checked = invoice::verify_trails(erp, {*stale});
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_EQ(checked[0].stale, c.verify_stale);
  EXPECT_FALSE(checked[0].ok);

  const invoice::UndoOutcome out = invoice::undo_trails(erp, *pending, trails, {*stale});
  EXPECT_EQ(out.done, 0);
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_NE(out.errors[0].find("geri alınmadı"), std::string::npos) << out.errors[0];
  EXPECT_NE(out.errors[0].find("satış 41"), std::string::npos) << "names the invoice's sale: " << out.errors[0];
  EXPECT_EQ(store.erp.count("FATURA", "BLKODU = ?", {own.blftkodu}), 1);
  EXPECT_EQ(store.erp.count("FATURAHR", "BLFTKODU = ?", {own.blftkodu}), 2);
  auto marked = archive::read_trail(stale_path);
  ASSERT_TRUE(marked);
  EXPECT_TRUE(marked->stale);
  EXPECT_FALSE(marked->undone);
  // Marked stale, it is refused without a look at the ERP.
  const invoice::UndoOutcome again = invoice::undo_trails(erp, *pending, trails, {*marked});
  EXPECT_EQ(again.done, 0);
  EXPECT_EQ(store.erp.count("FATURA", "BLKODU = ?", {own.blftkodu}), 1);

  // The invoice's own trail still undoes it.
  const invoice::UndoOutcome undone = invoice::undo_trails(erp, *pending, trails, {own});
  EXPECT_EQ(undone.done, 1) << invoice::outcome_message("", undone);
  EXPECT_EQ(store.erp.count("FATURA", "BLKODU = ?", {own.blftkodu}), 0);
}

TEST(RestoreInvoiced, ARestoredSaleOnALiveInvoiceComesBackMarkedWithIt) {
  TransferStore store;
  std::ostringstream diag;
  const std::vector<db::BeklemeRow> rows = {bekleme(51, "C001", {elma()}), bekleme(52, "C002", {kiraz()})};
  for (const auto& r : rows) store.add(r);
  auto pending = store.pending();
  TransferRun(store.env(*pending, false, &diag)).batch({rows[0]}, {}, std::string("MERKEZ KASA"), true);
  pending->delete_bekleme(52);  // deleted by hand, never invoiced
  const archive::DeletedArchive archive(store.folders);  // the run archived 51 when it removed it
  const auto listed = archive.list_records();
  ASSERT_FALSE(listed.empty());

  db::FirebirdErpClient erp([&] { return store.erp.connect(); });
  auto con = erp.connect();
  const auto invoiced = invoice::sales_on_live_invoices(erp, *con, {51, 52});
  con->close();
  ASSERT_EQ(invoiced.size(), 1u);
  const std::string no = invoiced.at(51);
  EXPECT_FALSE(no.empty());

  std::vector<archive::ArchivedRecord> of_51;
  for (const auto& r : listed)
    if (r.blkodu == 51) of_51 = {r};
  ASSERT_EQ(of_51.size(), 1u);
  const db::RestoreReport rep = db::restore_archived(*pending, archive, of_51, invoiced);
  EXPECT_EQ(rep.restored, 1) << db::restore_message(rep);
  const auto back = pending->get_bekleme(51);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fatura_no, no) << "restored as invoiced, whatever the ERP's look-back";
}

TEST(OwnTrails, ASaleThisInstallationInvoicedIsKnownPastTheErpWindow) {
  TransferStore store;
  std::ostringstream diag;
  auto pending = store.pending();
  RunEnv env = store.env(*pending, false, &diag);
  env.sale_window = {1, 1};  // the ERP's lines are read one line back
  std::vector<std::string> asked;
  env.seams.offer_finish = [&](const db::BeklemeRow& row, const std::string& no, size_t) {
    asked.push_back(std::to_string(row.blkodu) + " " + no);
    return false;
  };
  const auto first = bekleme(81, "C001", {elma()});
  for (const auto& r : {first, bekleme(82, "C001", {kiraz()}), bekleme(83, "C002", {elma(2)})}) {
    store.add(r);
    TransferRun(env).batch({r}, {}, std::string("MERKEZ KASA"), true);
  }
  ASSERT_EQ(store.erp.count("FATURA"), 3) << diag.str();
  // The sale comes back without a mark, as older versions restored it.
  store.add(first);
  TransferRun(env).batch({*pending->get_bekleme(81)}, {}, std::string("MERKEZ KASA"), true);
  EXPECT_EQ(store.erp.count("FATURAHR", "EKBILGI_1 = '81'"), 1) << "invoiced twice\n" << diag.str();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("81 ", 0), 0u) << asked[0];
}

INSTANTIATE_TEST_SUITE_P(
    Identity, StaleTrailTest,
    ::testing::Values(StaleCase{"other_sale", "bekleme_blkodlari", util::Json::array({42}), true},
                      StaleCase{"other_sales", "bekleme_blkodlari", util::Json::array({41, 42}), true},
                      StaleCase{"other_number", "fatura_no", "GR9999", false},
                      StaleCase{"other_customer", "carikodu", "C002", false},
                      StaleCase{"other_total", "toplam", 1.5, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qorvel::transfer::testing

// A product-subset invoice commits and the rewrite of its record fails (a
// trigger refuses the update; another attachment holds the row): the journal
// entry stays, every resolution tries the rewrite again until it is done, and
// an entry left by a run that died after its rewrite changes nothing more.
#include <gtest/gtest.h>

#include <sstream>

#include "archive/record_folders.h"
#include "transfer/journal.h"
#include "transfer_fixture.h"
#include "util/errors.h"
#include "util/files.h"

namespace qorvel::transfer::testing {
namespace {

using invoice::testing::armut;
using invoice::testing::bekleme;
using invoice::testing::elma;
using invoice::testing::kiraz;

// The program's client whose rewrites fail, as when another attachment holds the row.
class LockedRow : public db::FirebirdClient {
 public:
  using db::FirebirdClient::FirebirdClient;
  int64_t update_bekleme_dataset(int64_t, const std::string&, double, const std::optional<std::string>&,
                                 const std::optional<std::string>&, const std::optional<std::string>&) override {
    throw RuntimeError("lock conflict on no wait transaction");
  }
};

struct Obstacle {
  const char* name;
  bool trigger;  // else the row is held
};

class SubsetRewriteTest : public ::testing::TestWithParam<Obstacle> {
 protected:
  void set_trigger(bool on) {
    auto con = store.erp.connect();
    if (on) {
      con->execute("CREATE EXCEPTION QORVEL_TEST_REFUSED 'refused'");
      con->commit();
      con->execute("CREATE TRIGGER QORVEL_TEST_REFUSE FOR BEKLEME_LISTESI BEFORE UPDATE AS BEGIN "
                   "EXCEPTION QORVEL_TEST_REFUSED; END");
    } else {
      con->execute("DROP TRIGGER QORVEL_TEST_REFUSE");
    }
    con->commit();
    con->close();
  }
  std::unique_ptr<db::FirebirdClient> client(bool obstructed) const {
    if (obstructed && !GetParam().trigger)
      return std::make_unique<LockedRow>(store_settings(store.files.db), "sube");
    return store.pending();
  }
  void resolve(bool obstructed) {
    auto c = client(obstructed);
    TransferRun(store.env(*c, false, &diag)).resolve_unfinished();
  }
  std::vector<std::string> codes_left(int64_t k) {
    std::vector<std::string> out;
    if (auto r = store.pending()->get_bekleme(k))
      for (const auto& p : parser::parse_dataset(r->dataset)) out.push_back(p.stok_kodu);
    return out;
  }
  fs::path journal_dir() const { return store.folders.app_folder / JOURNAL_DIRNAME; }

  TransferStore store;
  std::ostringstream diag;
};

TEST_P(SubsetRewriteTest, TheRewriteIsRetriedUntilDoneAndNeverTwice) {
  const auto row = bekleme(61, "C001", {elma(), armut(), kiraz()});
  store.add(row);
  if (GetParam().trigger) set_trigger(true);
  {
    auto c = client(true);
    const auto products = parser::parse_dataset(row.dataset);
    const SubsetReport rep = TransferRun(store.env(*c, false, &diag))
                                 .products_subset(row, {products.front()}, products, std::string("MERKEZ KASA"), true,
                                                  "Seçili ürün aktarımı");
    ASSERT_EQ(rep.stage, SubsetReport::Stage::invoiced) << rep.message;
    EXPECT_FALSE(rep.record_ok);
  }
  ASSERT_EQ(store.erp.count("FATURAHR", "EKBILGI_1 = '61'"), 1);
  EXPECT_EQ(codes_left(61), (std::vector<std::string>{"A-100", "B-200", "C-300"}));
  EXPECT_FALSE(Journal(store.folders).empty()) << "the entry stays until the record is rewritten";

  resolve(true);  // still obstructed: tried, kept
  EXPECT_EQ(codes_left(61), (std::vector<std::string>{"A-100", "B-200", "C-300"}));
  ASSERT_FALSE(Journal(store.folders).empty());
  {
    // The next transfer finds the invoice; finishing must not drop the
    // products that are on no invoice (here the rewrite fails again).
    auto c = client(true);
    TransferRun(store.env(*c, false, &diag)).batch({*store.pending()->get_bekleme(61)}, {}, std::string("MERKEZ KASA"), true);
  }
  EXPECT_EQ(codes_left(61), (std::vector<std::string>{"A-100", "B-200", "C-300"}));
  EXPECT_EQ(store.erp.count("FATURAHR", "EKBILGI_1 = '61'"), 1);
  const auto entries = archive::files_in(journal_dir(), ".json");
  ASSERT_EQ(entries.size(), 1u);
  const std::string left_behind = util::read_file(entries.front()).value_or("");

  if (GetParam().trigger) set_trigger(false);
  resolve(false);
  EXPECT_EQ(codes_left(61), (std::vector<std::string>{"B-200", "C-300"})) << diag.str();
  EXPECT_TRUE(Journal(store.folders).empty());

  // The same entry, as a run that died after its rewrite would leave it.
  util::write_file(entries.front(), left_behind);
  resolve(false);
  EXPECT_EQ(codes_left(61), (std::vector<std::string>{"B-200", "C-300"})) << "rewritten twice\n" << diag.str();
  EXPECT_TRUE(Journal(store.folders).empty());
  EXPECT_TRUE(store.faults({row}).empty()) << store.faults({row}).front();
}

TEST(SubsetTwoWorkstations, TheSecondWorkstationInvoicesTheProductsTheFirstLeft) {
  TransferStore store;
  TempDir second_app{"qorvel-ws2"};
  const StoreFiles second{store.files.db, second_app.path()};
  std::ostringstream diag;
  const auto row = bekleme(72, "C001", {elma(), armut(), kiraz(), elma(2), armut(3)});
  store.add(row);
  {
    auto c = store.pending();
    const auto products = parser::parse_dataset(row.dataset);
    const SubsetReport rep = TransferRun(store.env(*c, false, &diag))
                                 .products_subset(row, {products.front()}, products, std::string("MERKEZ KASA"), true,
                                                  "Seçili ürün aktarımı");
    ASSERT_TRUE(rep.record_ok) << rep.message;
  }
  drive(second, Kind::batch, false, {72}, &diag);
  EXPECT_EQ(store.erp.count("FATURA"), 2) << diag.str();
  EXPECT_EQ(store.erp.count("FATURAHR", "EKBILGI_1 = '72'"), 5);
  EXPECT_EQ(store.erp.count("BEKLEME_LISTESI"), 0);
  auto con = store.erp.connect();
  const auto faults = store_faults(*con, {store.folders, second.folders()}, {row});
  con->close();
  EXPECT_TRUE(faults.empty()) << faults.front();
}

INSTANTIATE_TEST_SUITE_P(Obstacles, SubsetRewriteTest,
                         ::testing::Values(Obstacle{"trigger", true}, Obstacle{"row_held", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qorvel::transfer::testing

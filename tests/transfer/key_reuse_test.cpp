// A run dies with its invoice uncommitted, and the keys it drew come back
// (an engine that dies loses the generator steps it handed out): another
// workstation's next invoice takes the same FATURA key. The dead run's
// journal entry and trail name that key; at restart its sale must stay
// pending, its trail must not name the other sale's invoice, and an undo of
// what it left must not touch that invoice.
#include <gtest/gtest.h>

#include <sstream>

#include "archive/invoice_trail.h"
#include "child_process.h"
#include "db/firebird_erp.h"
#include "invoice/trail_undo.h"
#include "transfer/journal.h"
#include "transfer_fixture.h"
#include "util/json_file.h"

namespace qorvel::transfer::testing {
namespace {

using invoice::testing::armut;
using invoice::testing::bekleme;
using invoice::testing::elma;
using invoice::testing::kiraz;

int64_t journal_key(const archive::RecordFolders& folders) {
  for (const auto& e : fs::directory_iterator(folders.app_folder / JOURNAL_DIRNAME))
    if (e.path().extension() == ".json") return util::read_json_file(e.path()).value("blftkodu", int64_t{0});
  return 0;
}

struct ReuseCase {
  const char* name;
  bool shared;  // one transaction: the run dies after its trail, before its entry names it
};

class KeyReuseTest : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(KeyReuseTest, TheDeadRunsSaleStaysPendingAndTheOtherInvoiceIsUntouched) {
  const bool shared = GetParam().shared;
  TransferStore store;
  TempDir second_app{"qorvel-ws2"};
  const StoreFiles second{store.files.db, second_app.path()};
  std::ostringstream diag;
  const std::vector<db::BeklemeRow> rows = {bekleme(1, "C001", {elma(), kiraz()}), bekleme(2, "C001", {armut(3)})};
  for (const auto& r : rows) store.add(r);

  std::vector<int64_t> before;
  {
    auto con = store.erp.connect();
    before = generator_values(*con);
    con->close();
  }
  const ChildExit dead = ChildProcess({QORVEL_TRANSFER_CRASH_CHILD, store.files.db.string(), store.files.app.string(),
                                       "batch", shared ? "1" : "0", "0", "1"},
                                      {{"QORVEL_CHILD_KILL_AFTER_JOURNAL", "1"}})
                             .finish();
  ASSERT_TRUE(dead.killed) << dead.out;
  const int64_t key = journal_key(store.folders);
  ASSERT_GT(key, 0);
  ASSERT_EQ(store.erp.count("FATURA"), 0) << "the run died before its commit";
  {
    auto con = store.erp.connect();
    lose_generator_steps(*con, before);
    con->close();
  }

  // The other workstation invoices sale 2 and takes the dead run's key.
  drive(second, Kind::batch, shared, {2}, &diag);
  ASSERT_EQ(store.erp.count("FATURAHR", "BLFTKODU = ? AND EKBILGI_1 = '2'", {key}), 1) << diag.str();

  // The first workstation starts again.
  {
    auto pending = store.pending();
    TransferRun(store.env(*pending, shared, &diag)).resolve_unfinished();
    EXPECT_TRUE(pending->exists_bekleme(1)) << "a sale without an invoice left the pending list\n" << diag.str();
    db::FirebirdErpClient erp([&] { return store.erp.connect(); });
    const archive::TrailStore trails(store.folders);
    invoice::undo_trails(erp, *pending, trails, trails.list_trails());
    EXPECT_EQ(store.erp.count("FATURA", "BLKODU = ?", {key}), 1) << "the other sale's invoice was undone";
  }
  drive(store.files, Kind::batch, shared, {1}, &diag);
  for (int64_t sale : {1, 2})
    EXPECT_EQ(store.erp.count("FATURA", "BLKODU IN (SELECT BLFTKODU FROM FATURAHR WHERE EKBILGI_1 = ?)",
                              {std::to_string(sale)}),
              1)
        << "sale " << sale << "\n" << diag.str();
  auto con = store.erp.connect();
  const auto faults = store_faults(*con, {store.folders, second.folders()}, rows);
  con->close();
  EXPECT_TRUE(faults.empty()) << faults.front() << "\n" << diag.str();
}

INSTANTIATE_TEST_SUITE_P(Kill, KeyReuseTest,
                         ::testing::Values(ReuseCase{"between_journal_and_commit", false},
                                           ReuseCase{"between_trail_and_journal", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qorvel::transfer::testing

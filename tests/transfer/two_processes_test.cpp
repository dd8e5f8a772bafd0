// Two workstations transfer the same pending records at one moment: each is
// a process of its own with its own local records, both on one store file
// (the engine in the mode in which processes share a database file, as a
// server would serve the two). One goes through the list forwards, the other
// backwards, so they meet on the same records. Every process that opens the
// file, this one included, must run the engine in that mode with the same
// lock folder: the suite has a binary of its own, set up before any attach.
#include <gtest/gtest.h>

#include <fstream>

#include "child_process.h"
#include "shared_engine.h"
#include "transfer_fixture.h"

namespace qorvel::transfer::testing {
namespace {

using invoice::testing::bekleme;
using invoice::testing::elma;
using invoice::testing::kiraz;

constexpr int kRecords = 30;

[[maybe_unused]] const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new SharedFileEngine);

std::vector<std::string> child_args(const StoreFiles& files, bool shared, const std::vector<int64_t>& keys) {
  std::vector<std::string> args = {QORVEL_TRANSFER_CRASH_CHILD, files.db.string(), files.app.string(), "batch",
                                   shared ? "1" : "0", "0"};
  for (int64_t k : keys) args.push_back(std::to_string(k));
  return args;
}

TEST(TwoWorkstations, SameRecordsAtOneMomentAreInvoicedOnce) {
  if (!SharedFileEngine::ready()) GTEST_SKIP() << "no system Firebird engine folder at " << kEngineRoot;
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "pending list in the invoice's transaction" : "pending list beside the ERP");
    TransferStore store;
    TempDir second_app{"qorvel-ws2"};
    const StoreFiles second{store.files.db, second_app.path()};
    std::vector<db::BeklemeRow> rows;
    std::vector<int64_t> keys;
    for (int64_t k = 1; k <= kRecords; ++k) {
      rows.push_back(bekleme(k, "C001", {elma(), kiraz()}));
      store.add(rows.back());
      keys.push_back(k);
    }
    const fs::path go = SharedFileEngine::locks() / (shared ? "go-shared" : "go-separate");
    const std::vector<std::pair<std::string, std::string>> env = {{"QORVEL_CHILD_GO", go.string()}};
    // An attachment held meanwhile keeps the engine's shared lock table in
    // place: two processes attaching at one moment to a file nobody holds
    // could each set up a table of their own.
    auto holder = store.erp.connect();
    ChildProcess forwards(child_args(store.files, shared, keys), env);
    ChildProcess backwards(child_args(second, shared, {keys.rbegin(), keys.rend()}), env);
    std::ofstream(go).close();
    const ChildExit a = forwards.finish(), b = backwards.finish();
    holder->close();
    ASSERT_EQ(a.code, 0) << a.out;
    ASSERT_EQ(b.code, 0) << b.out;

    for (int64_t k : keys)
      EXPECT_EQ(store.erp.count("FATURA", "BLKODU IN (SELECT BLFTKODU FROM FATURAHR WHERE EKBILGI_1 = ?)",
                                {std::to_string(k)}),
                1)
          << "BLKODU " << k;
    EXPECT_EQ(store.erp.count("BEKLEME_LISTESI"), 0);
    auto con = store.erp.connect();
    const auto faults = store_faults(*con, {store.folders, second.folders()}, rows);
    con->close();
    EXPECT_TRUE(faults.empty()) << faults.front();
    // Both took part: each wrote some of the invoices.
    const size_t first_trails = archive::TrailStore(store.folders).list_trails().size();
    const size_t second_trails = archive::TrailStore(second.folders()).list_trails().size();
    EXPECT_GT(first_trails, 0u);
    EXPECT_GT(second_trails, 0u);
    EXPECT_EQ(first_trails + second_trails, static_cast<size_t>(kRecords));
  }
}

}  // namespace
}  // namespace qorvel::transfer::testing

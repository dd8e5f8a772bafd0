// Two workstations transfer the same pending records at one moment: each is
// a process of its own with its own local records, both on one store file
// (the engine in the mode in which processes share a database file, as a
// server would serve the two). One goes through the list forwards, the other
// backwards, so they meet on the same records.
#include <gtest/gtest.h>

#include <fstream>

#include "child_process.h"
#include "transfer_fixture.h"

namespace qorvel::transfer::testing {
namespace {

using invoice::testing::bekleme;
using invoice::testing::elma;
using invoice::testing::kiraz;

constexpr const char* kEngineRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
constexpr int kRecords = 30;

// An engine folder like the system's whose processes share database files,
// with locks of its own.
struct SharedFileEngine {
  SharedFileEngine() {
    for (const auto& entry : fs::directory_iterator(kEngineRoot))
      if (entry.path().filename() != "firebird.conf")
        fs::create_symlink(entry.path(), root.path() / entry.path().filename());
    std::ofstream(root.path() / "firebird.conf") << "ServerMode = SuperClassic\n";
  }
  TempDir root{"qorvel-fbroot"};
  TempDir locks{"qorvel-fblock"};
};

std::vector<std::string> child_args(const StoreFiles& files, bool shared, const std::vector<int64_t>& keys) {
  std::vector<std::string> args = {QORVEL_TRANSFER_CRASH_CHILD, files.db.string(), files.app.string(), "batch",
                                   shared ? "1" : "0", "0"};
  for (int64_t k : keys) args.push_back(std::to_string(k));
  return args;
}

TEST(TwoWorkstations, SameRecordsAtOneMomentAreInvoicedOnce) {
  if (!fs::is_directory(kEngineRoot)) GTEST_SKIP() << "no system Firebird engine folder at " << kEngineRoot;
  SharedFileEngine engine;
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
    const fs::path go = engine.locks.path() / (shared ? "go-shared" : "go-separate");
    const std::vector<std::pair<std::string, std::string>> env = {
        {"FIREBIRD", engine.root.path().string()},
        {"FIREBIRD_LOCK", engine.locks.path().string()},
        {"QORVEL_CHILD_GO", go.string()}};
    ChildProcess forwards(child_args(store.files, shared, keys), env);
    ChildProcess backwards(child_args(second, shared, {keys.rbegin(), keys.rend()}), env);
    std::ofstream(go).close();
    const ChildExit a = forwards.finish(), b = backwards.finish();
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

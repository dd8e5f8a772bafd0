// Invoice numbers with a second writer on the same store: another
// workstation in the middle of its own invoice (the program's own number
// taking on a connection of its own), or another program that takes no lock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>
#include <utility>

#include "archive/invoice_trail.h"
#include "invoice/evrak.h"
#include "invoice/number_claim.h"
#include "invoice/transfer_verify.h"
#include "invoice_fixture.h"
#include "support/hooked_connection.h"

namespace qorvel::invoice::testing {
namespace {

using namespace std::chrono_literals;
using ::qorvel::testing::HookedConnection;

// Stores an invoice header with a number on `con`, as far as numbering goes.
void store_number(db::ErpClient& client, db::Connection& con, const std::string& number) {
  con.execute("INSERT INTO FATURA (BLKODU, FATURA_NO, CARIKODU) VALUES (?, ?, 'C999')",
              {client.next_fatura_blkodu(con), number});
}

struct Series {
  const char* name;
  std::string tmpl;          // the service's template
  std::string stored;        // stored before the test ("" none)
  std::string other_takes;   // the number the other workstation takes
  std::string ours;          // the number this invoice must get
};

void PrintTo(const Series& s, std::ostream* os) { *os << s.name; }

class NumberLockTest : public ::testing::TestWithParam<Series> {
 protected:
  ErpEnv env;
  config::AppConfig settings() const {
    config::AppConfig s = invoice_settings();
    s.invoice.evrak_no_trg = GetParam().tmpl;
    return s;
  }
  std::unique_ptr<WolvoxInvoiceService> service(std::chrono::milliseconds patience = kNumberPatience) {
    InvoiceServiceEnv e;
    e.folders = archive::RecordFolders{env.appdata.path() / "Qorvel", env.appdata.path() / "exe"};
    e.clock = &env.clock;
    e.number_patience = patience;
    return std::make_unique<WolvoxInvoiceService>(
        settings(), std::make_unique<db::FirebirdErpClient>([this] { return env.db.connect(); }), e);
  }
  void SetUp() override {
    if (GetParam().stored.empty()) return;
    db::FirebirdErpClient client([this] { return env.db.connect(); });
    auto con = env.connect();
    store_number(client, *con, GetParam().stored);
    con->commit();
    con->close();
  }
};

// The other workstation takes its number, stores it and commits a moment
// later; the invoice written meanwhile waits for it and takes the next one.
TEST_P(NumberLockTest, AWriterWaitsForTheOtherAndTakesTheNextNumber) {
  db::FirebirdErpClient other_client([this] { return env.db.connect(); });
  auto other = env.connect();
  const TakenNumber theirs = take_fatura_no(other_client, *other, GetParam().tmpl, "BLKODU 90");
  ASSERT_EQ(theirs.fatura_no, GetParam().other_takes);
  store_number(other_client, *other, theirs.fatura_no);
  std::thread commit_later([&] {
    std::this_thread::sleep_for(400ms);
    other->commit();
  });
  const InvoiceResult r = service()->create_from_bekleme(bekleme(7, "C001", {elma()}), std::string("MERKEZ KASA"), true);
  commit_later.join();
  other->close();
  ASSERT_TRUE(r.success) << r.message;
  EXPECT_EQ(r.fatura_no, GetParam().ours);
  EXPECT_GT(r.number_wait.count(), 0);
  EXPECT_EQ(env.count("FATURA", "FATURA_NO = ?", {GetParam().other_takes}), 1);
}

// The other keeps its number past the patience: nothing is written, and the
// message names the record.
TEST_P(NumberLockTest, AWriterThatCannotGetANumberWritesNothing) {
  db::FirebirdErpClient other_client([this] { return env.db.connect(); });
  auto other = env.connect();
  const TakenNumber theirs = take_fatura_no(other_client, *other, GetParam().tmpl, "BLKODU 90");
  const int64_t before = env.count("FATURA");
  const InvoiceResult r = service(0ms)->create_from_bekleme(bekleme(7, "C001", {elma()}), std::string("MERKEZ KASA"), true);
  other->rollback();
  other->close();
  EXPECT_FALSE(r.success);
  EXPECT_NE(r.message.find("BLKODU 7: fatura numarası alınamadı"), std::string::npos) << r.message;
  EXPECT_EQ(env.count("FATURA"), before);
  EXPECT_EQ(env.count("STOKHR"), 0);
  EXPECT_EQ(env.count("CARIHR"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Series, NumberLockTest,
    ::testing::Values(Series{"stored", "GR0001", "GR0050", "GR0051", "GR0052"},
                      Series{"new", "NW0001", "", "NW0002", "NW0003"},
                      // "GR" numbers beside a longer prefix that starts the same way
                      Series{"overlapping", "GRE2026000001", "GR0050", "GRE2026000002", "GRE2026000003"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program that takes no lock stores the same number while the
// invoice is being written: the invoice sees it before its commit and
// writes nothing.
TEST(NumberLock, ANumberStoredMeanwhileByAnotherProgramStopsTheInvoice) {
  ErpEnv env;
  db::ConnectionOpener open = [&env]() -> std::unique_ptr<db::Connection> {
    return std::make_unique<HookedConnection>(env.db.connect(), "INSERT INTO CARIHR", [&env] {
      db::FirebirdErpClient outsider([&env] { return env.db.connect(); });
      auto con = env.connect();
      store_number(outsider, *con, "GR0002");
      con->commit();
      con->close();
    });
  };
  InvoiceServiceEnv e;
  e.folders = archive::RecordFolders{env.appdata.path() / "Qorvel", env.appdata.path() / "exe"};
  e.clock = &env.clock;
  WolvoxInvoiceService service(invoice_settings(), std::make_unique<db::FirebirdErpClient>(open), e);
  const InvoiceResult r = service.create_from_bekleme(bekleme(7, "C001", {elma()}), std::string("MERKEZ KASA"), true);
  EXPECT_FALSE(r.success);
  EXPECT_NE(r.message.find("BLKODU 7: GR0002 iki faturada"), std::string::npos) << r.message;
  EXPECT_EQ(env.count("FATURA", "FATURA_NO = ?", {"GR0002"}), 1);
  EXPECT_EQ(env.count("STOKHR"), 0);
}

// A number stored twice, by whoever, is named by the read-back.
TEST(NumberLock, VerificationNamesEveryInvoiceOfANumberStoredTwice) {
  ErpEnv env;
  const InvoiceResult r = env.service()->create_from_bekleme(bekleme(7, "C001", {elma()}), std::string("MERKEZ KASA"), true);
  ASSERT_TRUE(r.success) << r.message;
  db::FirebirdErpClient client([&env] { return env.db.connect(); });
  archive::TrailStore trails(archive::RecordFolders{env.appdata.path() / "Qorvel", env.appdata.path() / "exe"});
  ASSERT_EQ(trails.list_trails().size(), 1u);
  const archive::InvoiceTrail trail = trails.list_trails().front();
  EXPECT_TRUE(verify_trails(client, {trail}).front().ok);

  auto con = env.connect();
  const int64_t second = client.next_fatura_blkodu(*con);
  con->execute("INSERT INTO FATURA (BLKODU, FATURA_NO, CARIKODU) VALUES (?, ?, 'C999')", {second, r.fatura_no});
  con->commit();
  con->close();
  const TransferVerifyResult v = verify_trails(client, {trail}).front();
  EXPECT_FALSE(v.ok);
  const std::string expected =
      r.fatura_no + " iki faturada: BLKODU " + std::to_string(*r.fatura_blkodu) + ", " + std::to_string(second);
  EXPECT_EQ(v.summary_line(), expected);
}

TEST(NumberLock, SharedNumberTextCountsInWords) {
  struct Case {
    std::vector<int64_t> keys;
    std::string text;
  };
  for (const Case& c : {Case{{12, 15}, "GR0043 iki faturada: BLKODU 12, 15"},
                        Case{{1, 2, 3}, "GR0043 üç faturada: BLKODU 1, 2, 3"},
                        Case{std::vector<int64_t>(11, 4), "GR0043 11 faturada: BLKODU 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4"}})
    EXPECT_EQ(shared_number_text("GR0043", c.keys), c.text);
}

}  // namespace
}  // namespace qorvel::invoice::testing

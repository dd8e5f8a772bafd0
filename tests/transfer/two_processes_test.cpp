// Two workstations transfer the same pending records at one moment: each is
// a process of its own with its own local records, both on one store file
// (the engine in the mode in which processes share a database file, as a
// server would serve the two). One goes through the list forwards, the other
// backwards, so they meet on the same records. Every process that opens the
// file, this one included, must run the engine in that mode with the same
// lock folder: the suite has a binary of its own, set up before any attach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>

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
  // One round: the invoices, their numbers and the records left; true when both processes wrote some.
  auto round = [](bool shared, int attempt) {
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
    const fs::path go =
        SharedFileEngine::locks() / ((shared ? "go-shared-" : "go-separate-") + std::to_string(attempt));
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
    EXPECT_EQ(a.code, 0) << a.out;
    EXPECT_EQ(b.code, 0) << b.out;
    if (a.code != 0 || b.code != 0) return true;  // failed already: no further round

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
    const size_t first_trails = archive::TrailStore(store.folders).list_trails().size();
    const size_t second_trails = archive::TrailStore(second.folders()).list_trails().size();
    EXPECT_EQ(first_trails + second_trails, static_cast<size_t>(kRecords));
    return first_trails > 0 && second_trails > 0;
  };
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "pending list in the invoice's transaction" : "pending list beside the ERP");
    // Both must take part for the round to test anything; on a busy machine one
    // process may be kept waiting until the other has written every invoice.
    bool both = false;
    for (int attempt = 1; attempt <= 3 && !both; ++attempt) both = round(shared, attempt);
    EXPECT_TRUE(both) << "one process wrote every invoice in each of three rounds";
  }
}

// Numbers a store holds on more than one invoice, and stock moves whose
// number is not their invoice's.
std::vector<std::string> numbering_faults(db::Connection& con) {
  std::vector<std::string> faults;
  for (const auto& row :
       con.execute("SELECT FATURA_NO, COUNT(*) FROM FATURA GROUP BY FATURA_NO HAVING COUNT(*) > 1").rows)
    faults.push_back(row.at(0).as_text() + " " + row.at(1).as_text() + " faturada");
  for (const auto& row : con.execute("SELECT S.BLKODU, S.EVRAK_NO, F.FATURA_NO FROM STOKHR S JOIN FATURA F ON "
                                     "S.ENTEGRASYON = 'FT_' || F.BLKODU WHERE S.EVRAK_NO <> F.FATURA_NO")
                             .rows)
    faults.push_back("STOKHR " + row.at(0).as_text() + ": " + row.at(1).as_text() + " / " + row.at(2).as_text());
  for (const auto& row : con.execute("SELECT C.BLKODU, C.EVRAK_NO, F.FATURA_NO FROM CARIHR C JOIN FATURA F ON "
                                     "C.ENTEGRASYON IN ('FTO_' || F.BLKODU, 'FTK_' || F.BLKODU) "
                                     "WHERE C.EVRAK_NO <> F.FATURA_NO")
                             .rows)
    faults.push_back("CARIHR " + row.at(0).as_text() + ": " + row.at(1).as_text() + " / " + row.at(2).as_text());
  return faults;
}

// The waits for another workstation's number that the runs wrote down.
struct Waits {
  int count = 0;
  long total_ms = 0;
  long longest_ms = 0;
};

Waits waits_in(const fs::path& diagnostics) {
  Waits w;
  std::ifstream in(diagnostics);
  const std::regex line("Fatura numarası beklendi: \\S+ için (\\d+) ms");
  std::smatch m;
  for (std::string text; std::getline(in, text);)
    if (std::regex_search(text, m, line)) {
      const long ms = std::stol(m[1]);
      ++w.count;
      w.total_ms += ms;
      w.longest_ms = std::max(w.longest_ms, ms);
    }
  return w;
}

constexpr int kRounds = 20;
constexpr int kPerRound = 3;  // invoices of each workstation in a round

struct Numbering {
  const char* name;
  std::string trg, man;  // man: the template of records of the Manisa branch
};

TEST(TwoWorkstations, InvoiceNumbersStayUniqueRoundAfterRound) {
  if (!SharedFileEngine::ready()) GTEST_SKIP() << "no system Firebird engine folder at " << kEngineRoot;
  for (const Numbering& numbering : {Numbering{"one template", "GR0001", ""},
                                     Numbering{"overlapping prefixes", "GR0001", "GRE2026000001"}}) {
    SCOPED_TRACE(numbering.name);
    TransferStore store;
    TempDir second_app{"qorvel-ws2"}, diag{"qorvel-diag"};
    const StoreFiles first{store.files.db, store.files.app, numbering.trg, numbering.man};
    const StoreFiles second{store.files.db, second_app.path(), numbering.trg, numbering.man};
    std::vector<db::BeklemeRow> rows;
    for (int64_t k = 1; k <= kRounds * 2 * kPerRound; ++k) {
      rows.push_back(bekleme(k, "C001", {elma(), kiraz()}));
      // With two templates each workstation writes both, one record after the other.
      if (!numbering.man.empty()) rows.back().sube_kodu = k % 2 ? "MANISA" : "TURGUTLU";
      store.add(rows.back());
    }
    const fs::path diagnostics = diag.path() / "diag.txt";
    auto holder = store.erp.connect();
    for (int round = 0; round < kRounds; ++round) {
      std::vector<int64_t> a, b;
      for (int i = 1; i <= kPerRound; ++i) {
        a.push_back(round * 2 * kPerRound + i);
        b.push_back(round * 2 * kPerRound + kPerRound + i);
      }
      const fs::path go = SharedFileEngine::locks() / ("go-" + std::string(numbering.name) + std::to_string(round));
      const std::vector<std::pair<std::string, std::string>> env = {
          {"QORVEL_CHILD_GO", go.string()},
          {"QORVEL_CHILD_TRG", numbering.trg},
          {"QORVEL_CHILD_MAN", numbering.man},
          {"QORVEL_CHILD_DIAG", diagnostics.string()}};
      const bool shared = round % 2 == 0;
      ChildProcess one(child_args(first, shared, a), env);
      ChildProcess two(child_args(second, shared, b), env);
      std::ofstream(go).close();
      const ChildExit x = one.finish(), y = two.finish();
      ASSERT_EQ(x.code, 0) << x.out;
      ASSERT_EQ(y.code, 0) << y.out;
    }
    holder->close();

    auto con = store.erp.connect();
    const auto numbering_errors = numbering_faults(*con);
    const auto faults = store_faults(*con, {first.folders(), second.folders()}, rows);
    con->close();
    EXPECT_TRUE(numbering_errors.empty()) << numbering_errors.size() << " hata, ilki: " << numbering_errors.front();
    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_EQ(store.erp.count("FATURA"), kRounds * 2 * kPerRound);
    EXPECT_EQ(store.erp.count("BEKLEME_LISTESI"), 0);
    const Waits w = waits_in(diagnostics);
    std::cout << "[ " << numbering.name << " ] number waits: " << w.count << ", total " << w.total_ms
              << " ms, longest " << w.longest_ms << " ms\n";
    ::testing::Test::RecordProperty(std::string(numbering.name) + " waits", w.count);
    ::testing::Test::RecordProperty(std::string(numbering.name) + " longest wait ms", static_cast<int>(w.longest_ms));
  }
}

}  // namespace
}  // namespace qorvel::transfer::testing

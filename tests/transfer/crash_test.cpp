// Whole transfers killed at random moments: a child process runs a batch, a
// merged or a product-subset transfer (with the pending list in the ERP's
// own transaction or beside it) and is killed with SIGKILL at a random step
// between its start and its end (before or after any statement or commit;
// a kill inside the embedded engine could leave its shared lock table held,
// which no program can survive); the parent then runs the same transfer
// again to completion, after another workstation's invoice took the keys
// the dead engine had handed out and lost. After every trial each product of every sale is on exactly one
// invoice or still pending, every invoice has its trail, every trail names
// an invoice holding its own sale, and no record left
// the pending list without its archive copy.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "child_process.h"
#include "transfer_fixture.h"

namespace qorvel::transfer::testing {
namespace {

using invoice::testing::armut;
using invoice::testing::bekleme;
using invoice::testing::elma;
using invoice::testing::kiraz;
using invoice::testing::numbered;

constexpr int kTrials = 120;

// Runs the child to its end or its kill; the steps it printed (none when killed).
struct ChildEnd {
  bool killed = false;
  long steps = 0;
};

ChildEnd run_child(const StoreFiles& files, Kind kind, bool shared, long kill_at, const std::vector<int64_t>& keys) {
  std::vector<std::string> args = {QORVEL_TRANSFER_CRASH_CHILD, files.db.string(), files.app.string(),
                                   kind_name(kind), shared ? "1" : "0", std::to_string(kill_at)};
  for (int64_t k : keys) args.push_back(std::to_string(k));
  const ChildExit exit = ChildProcess(args).finish();
  ChildEnd end;
  end.killed = exit.killed;
  if (exit.code == 0 && !exit.out.empty()) end.steps = std::stol(exit.out);
  return end;
}

std::vector<db::BeklemeRow> records_for(Kind kind, int64_t base) {
  switch (kind) {
    case Kind::batch:
      return {bekleme(base + 1, "C001", {elma(2), armut()}), bekleme(base + 2, "C001", {kiraz(), numbered(3)}),
              bekleme(base + 3, "C002", {numbered(5), numbered(6)})};
    case Kind::merged:
      return {bekleme(base + 1, "C001", {elma(), numbered(1)}), bekleme(base + 2, "C001", {armut(2)}),
              bekleme(base + 3, "C001", {kiraz(), numbered(2)})};
    case Kind::subset:
      return {bekleme(base + 1, "C001", {elma(), armut(), numbered(4)})};
  }
  return {};
}

std::vector<int64_t> keys_of(const std::vector<db::BeklemeRow>& rows) {
  std::vector<int64_t> keys;
  for (const auto& r : rows) keys.push_back(r.blkodu);
  return keys;
}

// How many steps a transfer of each kind takes, run whole in a child.
long run_steps(TransferStore& store, Kind kind, bool shared, int64_t base) {
  const auto rows = records_for(kind, base);
  for (const auto& r : rows) store.add(r);
  return run_child(store.files, kind, shared, 0, keys_of(rows)).steps;
}

TEST(TransferCrash, KilledTransfersNeverInvoiceASaleTwice) {
  TransferStore store;
  TempDir second_app{"qorvel-ws2"};
  const StoreFiles second{store.files.db, second_app.path()};
  std::ostringstream diag;
  std::vector<db::BeklemeRow> seeded;
  const Kind kinds[] = {Kind::batch, Kind::merged, Kind::subset};
  std::map<std::string, long> lengths;
  int64_t base = 100000;
  for (Kind k : kinds) {
    for (bool shared : {true, false}) {
      const auto rows = records_for(k, base);
      seeded.insert(seeded.end(), rows.begin(), rows.end());
      const long steps = run_steps(store, k, shared, base);
      ASSERT_GT(steps, 0) << kind_name(k) << " did not run in a child";
      lengths[std::string(kind_name(k)) + (shared ? "1" : "0")] = steps;
      base += 100;
    }
  }
  std::mt19937 rng(20261215);
  std::map<std::string, int> cut;  // kills that landed inside the run, by kind
  for (int trial = 0; trial < kTrials; ++trial) {
    const Kind kind = kinds[trial % 3];
    const bool shared = (trial / 3) % 2 == 0;
    const auto rows = records_for(kind, base);
    base += 100;
    for (const auto& r : rows) store.add(r);
    seeded.insert(seeded.end(), rows.begin(), rows.end());
    const long length = lengths[std::string(kind_name(kind)) + (shared ? "1" : "0")];
    std::uniform_int_distribution<long> step(1, length);
    std::vector<int64_t> generators;
    {
      auto con = store.erp.connect();
      generators = generator_values(*con);
      con->close();
    }
    if (run_child(store.files, kind, shared, step(rng), keys_of(rows)).killed) {
      ++cut[kind_name(kind)];
      // The dead engine's generator steps come back, and another
      // workstation's invoice draws them before this one starts again.
      auto con = store.erp.connect();
      lose_generator_steps(*con, generators);
      con->close();
      const auto other = bekleme(base - 50, "C002", {kiraz(2)});
      store.add(other);
      seeded.push_back(other);
      drive(second, Kind::batch, shared, {other.blkodu}, &diag);
    }

    drive(store.files, kind, shared, keys_of(rows), &diag);
    auto con = store.erp.connect();
    const auto faults = store_faults(*con, {store.folders, second.folders()}, seeded);
    con->close();
    ASSERT_TRUE(faults.empty()) << "trial " << trial << " (" << kind_name(kind) << (shared ? ", one transaction" : "")
                                << "): " << faults.front() << "\n" << diag.str();
    auto left = store.pending();
    for (const auto& r : rows) ASSERT_FALSE(left->exists_bekleme(r.blkodu)) << "trial " << trial << " left " << r.blkodu;
  }
  std::cout << "steps of a whole run: batch " << lengths["batch1"] << "/" << lengths["batch0"] << ", merged "
            << lengths["merged1"] << "/" << lengths["merged0"] << ", subset " << lengths["subset1"] << "/"
            << lengths["subset0"] << " (one transaction / separate)\n";
  std::cout << "transfer crash trials: " << kTrials << "; killed mid-run: batch " << cut["batch"] << ", merged "
            << cut["merged"] << ", subset " << cut["subset"] << "; invoices " << store.erp.count("FATURA") << std::endl;
  EXPECT_EQ(cut["batch"] + cut["merged"] + cut["subset"], kTrials);
}

}  // namespace
}  // namespace qorvel::transfer::testing

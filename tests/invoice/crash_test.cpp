// Invoices survive a writer killed at random moments: each one in the store is
// complete or absent, and every trail names an invoice that exists.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "archive/invoice_trail.h"
#include "invoice_fixture.h"

namespace qorvel::invoice::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kTrials = 50;

// Starts the writer with its standard output on a pipe; returns (pid, read end).
std::pair<pid_t, int> start_writer(const FbTestDb& db, const fs::path& app, int64_t first_key) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_t pid = ::fork();
  // The child keeps only its standard output, now the pipe. If execl fails, the child leaves
  // through _exit without flushing output buffers copied from the parent, and the trial then fails
  // for lack of a mark.
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    std::string key = std::to_string(first_key);
    ::execl(QORVEL_CRASH_WRITER, QORVEL_CRASH_WRITER, db.file().c_str(), app.c_str(), key.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  // The caller must reap the pid and close the descriptor. The parent's copy of the write end has
  // to be closed by now, or reading would never reach end of file after the child's death.
  return {pid, fds[0]};
}

// The counts of one check and a text for each broken rule; an empty faults list means that every
// rule held.
struct StoreCheck {
  int64_t invoices = 0;
  int64_t trails = 0;
  std::vector<std::string> faults;
};

int64_t scalar(db::Connection& con, const std::string& sql) {
  return con.execute(sql).rows.at(0).at(0).as_int();
}

// Looks in both directions: first for invoices that lack rows, then for rows that belong to no
// invoice. It opens a connection of its own, so it sees only what was committed.
StoreCheck check_store(const FbTestDb& db, const fs::path& app, const util::Clock& clock) {
  StoreCheck out;
  auto con = db.connect();
  out.invoices = scalar(*con, "SELECT COUNT(*) FROM FATURA");
  // Every invoice has its 3 lines, 3 stock moves, debit, collection and cash row.
  const std::pair<const char*, std::string> per_invoice[] = {
      {"FATURAHR", "SELECT COUNT(*) FROM FATURA f WHERE (SELECT COUNT(*) FROM FATURAHR h WHERE h.BLFTKODU = f.BLKODU) <> 3"},
      {"STOKHR", "SELECT COUNT(*) FROM FATURA f WHERE (SELECT COUNT(*) FROM STOKHR s WHERE s.ENTEGRASYON = 'FT_' || f.BLKODU "
                 "AND s.BLFHKODU IN (SELECT h.BLKODU FROM FATURAHR h WHERE h.BLFTKODU = f.BLKODU)) <> 3"},
      {"CARIHR", "SELECT COUNT(*) FROM FATURA f WHERE (SELECT COUNT(*) FROM CARIHR c WHERE c.ENTEGRASYON IN "
                 "('FTO_' || f.BLKODU, 'FTK_' || f.BLKODU)) <> 2"},
      {"KASAHR", "SELECT COUNT(*) FROM FATURA f WHERE (SELECT COUNT(*) FROM KASAHR k JOIN CARIHR c ON c.BLKODU = k.BLCHKODU "
                 "WHERE c.ENTEGRASYON = 'FTK_' || f.BLKODU AND k.EVRAK_NO = f.FATURA_NO) <> 1"},
  };
  for (const auto& [table, sql] : per_invoice)
    if (int64_t bad = scalar(*con, sql)) out.faults.push_back(std::to_string(bad) + " fatura eksik " + table);
  // Nothing outside a complete invoice.
  const std::pair<const char*, int64_t> totals[] = {
      {"FATURAHR", 3}, {"STOKHR", 3}, {"CARIHR", 2}, {"KASAHR", 1}};
  // With 10 invoices FATURAHR must hold exactly 30 rows. If each invoice has its 3 and the total
  // is 31, the extra row is an orphan that the queries above cannot see.
  for (const auto& [table, per] : totals) {
    int64_t n = scalar(*con, std::string("SELECT COUNT(*) FROM ") + table);
    if (n != per * out.invoices) out.faults.push_back(std::string(table) + " satır sayısı " + std::to_string(n));
  }
  std::set<int64_t> keys;
  for (const auto& row : con->execute("SELECT BLKODU FROM FATURA").rows) keys.insert(row.at(0).as_int());
  con->close();

  archive::TrailStore store({app, app / "exe"}, clock);
  for (const auto& trail : store.list_trails()) {
    ++out.trails;
    // Only this direction is a fault. A kill between commit and trail leaves an invoice without a
    // trail, which is allowed.
    if (!keys.count(trail.blftkodu)) out.faults.push_back("izsiz fatura: " + std::to_string(trail.blftkodu));
  }
  return out;
}

// All trials share one database and one application folder, so each check also covers what the
// earlier killed writers left behind.
TEST(InvoiceCrash, KilledWriterLeavesWholeInvoicesOnly) {
  FbTestDb db;
  {
    auto con = db.connect();
    seed_store(*con);
    con->close();
  }
  TempDir app("qorvel-crash");
  // The fixed seed repeats the same delays on each run, but where a kill lands still depends on
  // timing.
  std::mt19937 rng(20260526);
  std::uniform_int_distribution<int> delay_us(0, 60000);
  int mid_run_kills = 0;
  std::map<char, int> landed;  // last mark before the kill: c = inside the transaction, k = before the trail
  StoreCheck last;
  for (int trial = 0; trial < kTrials; ++trial) {
    // Trial 0 starts at key 1000 and trial 1 at 2000, so pending keys stay distinct while a writer
    // finishes fewer than 1000 invoices.
    auto [pid, out] = start_writer(db, app.path(), 1000 * (trial + 1));
    std::string marks;
    char c = 0;
    while (c != '.' && ::read(out, &c, 1) == 1) marks += c;  // the first invoice is complete
    // The delay of up to 60 ms starts after a finished invoice, so the kill meets a writer at work
    // and not one still starting up.
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    char buf[256];
    // Marks written before the kill stay in the pipe after the writer is gone. They are read up to
    // end of file, as the last one tells where the kill landed.
    for (ssize_t n; (n = ::read(out, buf, sizeof buf)) > 0;) marks.append(buf, static_cast<size_t>(n));
    ::close(out);
    ASSERT_TRUE(marks.find('.') != std::string::npos) << "writer wrote nothing (trial " << trial << ")";
    // back() needs a non-empty string, which the assertion above ensures.
    ++landed[marks.back()];
    // A writer that stopped by itself, for example after a failed invoice, is not counted, and the
    // final comparison with kTrials then fails.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++mid_run_kills;

    last = check_store(db, app.path(), util::system_clock());
    ASSERT_TRUE(last.faults.empty()) << "trial " << trial << ": " << last.faults.front();
  }
  EXPECT_EQ(mid_run_kills, kTrials);
  std::cout << "crash trials: " << kTrials << ", invoices in store: " << last.invoices
            << ", kills inside an invoice before its commit: " << landed['c']
            << ", between commit and trail: " << landed['k'] << ", between invoices: " << landed['.']
            << ", trails: " << last.trails << std::endl;
}

}  // namespace
}  // namespace qorvel::invoice::testing

// Runs one transfer of pending records and kills itself with SIGKILL at the
// given step: a step is the moment before or after any statement, commit or
// rollback that reaches the engine, so the kill lands anywhere in the
// transfer (between files written and rows committed too) but never inside
// the engine's own shared lock table. Step 0 never kills; the run then
// prints how many steps it took.
// With QORVEL_CHILD_GO set, the run waits until that file exists, so that
// two children can be started at one moment. With QORVEL_CHILD_KILL_AFTER_JOURNAL
// set, the run dies at its first step after a journal entry was written.
// QORVEL_CHILD_TRG / _MAN set the number templates (with _MAN the record's
// branch picks one), and QORVEL_CHILD_DIAG a file the run's diagnostic lines
// are added to.
// Usage: transfer_crash_child <database> <app folder> <batch|merged|subset> <shared 0|1> <kill step> <key>...
#include <signal.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "transfer/journal.h"
#include "transfer_fixture.h"

using namespace qorvel;
using namespace qorvel::transfer::testing;

namespace {

long g_step = 0;
long g_kill_at = 0;
std::filesystem::path g_journal;  // set: die at the first step once an entry is there

bool journal_written() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(g_journal, ec))
    if (e.path().extension() == ".json") return true;
  return false;
}

void step() {
  if (++g_step == g_kill_at) ::raise(SIGKILL);
  if (!g_journal.empty() && journal_written()) ::raise(SIGKILL);
}

class CountedStatement : public db::Statement {
 public:
  explicit CountedStatement(std::unique_ptr<db::Statement> inner) : inner_(std::move(inner)) {}
  db::ResultSet execute(const db::Params& params) override {
    step();
    auto rs = inner_->execute(params);
    step();
    return rs;
  }

 private:
  std::unique_ptr<db::Statement> inner_;
};

class CountedConnection : public db::Connection {
 public:
  explicit CountedConnection(std::unique_ptr<db::Connection> inner) : inner_(std::move(inner)) {}
  std::unique_ptr<db::Statement> prepare(const std::string& sql) override {
    return std::make_unique<CountedStatement>(inner_->prepare(sql));
  }
  db::ResultSet execute(const std::string& sql, const db::Params& params) override {
    step();
    auto rs = inner_->execute(sql, params);
    step();
    return rs;
  }
  void commit() override {
    step();
    inner_->commit();
    step();
  }
  void rollback() override {
    step();
    inner_->rollback();
    step();
  }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<db::Connection> inner_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::cerr << "usage: transfer_crash_child <database> <app> <kind> <shared> <kill step> <key>...\n";
    return 2;
  }
  StoreFiles files{argv[1], argv[2]};
  if (const char* t = std::getenv("QORVEL_CHILD_TRG")) files.evrak_no_trg = t;
  if (const char* t = std::getenv("QORVEL_CHILD_MAN")) files.evrak_no_man = t;
  const std::string name = argv[3];
  const Kind kind = name == "merged" ? Kind::merged : name == "subset" ? Kind::subset : Kind::batch;
  g_kill_at = std::stol(argv[5]);
  std::vector<int64_t> keys;
  for (int i = 6; i < argc; ++i) keys.push_back(std::stoll(argv[i]));
  const auto params = qorvel::testing::FbTestDb::params_of(files.db);
  const Opener open = [params]() -> std::unique_ptr<db::Connection> {
    return std::make_unique<CountedConnection>(db::open_firebird(params));
  };
  if (std::getenv("QORVEL_CHILD_KILL_AFTER_JOURNAL")) g_journal = files.folders().app_folder / transfer::JOURNAL_DIRNAME;
  if (const char* go = std::getenv("QORVEL_CHILD_GO"))
    while (!std::filesystem::exists(go)) ::usleep(1000);
  std::ofstream diag_file;
  if (const char* d = std::getenv("QORVEL_CHILD_DIAG")) diag_file.open(d, std::ios::app);
  std::ostream* diag = diag_file.is_open() ? static_cast<std::ostream*>(&diag_file) : &std::cerr;
  drive(files, kind, std::string(argv[4]) == "1", keys, diag, open);
  std::printf("%ld\n", g_step);
  return 0;
}

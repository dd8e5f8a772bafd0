// The client library under the locale of a Turkish store machine, where the C
// library's upper case of 'i' is not a single byte.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "db/fb_connection.h"
#include "support/fb_test_db.h"
#include "support/fresh_process.h"
#include "util/errors.h"

namespace qorvel::db {
namespace {

using testing::FbTestDb;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr const char* kDirVariable = "QORVEL_TEST_TURKISH_DIR";

std::string read_back(const FbConnectParams& p) {
  auto conn = open_firebird(p);
  auto rs = conn->execute("select fis_notu from bekleme_listesi where blkodu = ?", {7});
  return rs.rows.size() == 1 ? rs.rows[0][0].as_text() : "";
}

// Runs only as the fresh process the next test starts, so that the client is
// loaded and attaches for the first time under the Turkish locale.
TEST(FbTurkishLocale, FreshProcess) {
  const char* dir = std::getenv(kDirVariable);
  if (!dir) GTEST_SKIP() << "only as the process started by TheClientWorksUnderTheTurkishLocale";
  ASSERT_NE(std::setlocale(LC_ALL, "tr_TR.UTF-8"), nullptr) << "tr_TR.UTF-8 is not generated";
  ASSERT_NE(std::toupper('i'), 'I') << "the locale no longer maps 'i' as Turkish";

  const fs::path folder = fs::path(dir) / "Mağaza İşleri";
  fs::create_directories(folder);
  const FbConnectParams p = FbTestDb::params_of(folder / "wolvox.fdb");
  create_firebird_database(
      p, "create table bekleme_listesi (blkodu integer, fis_notu varchar(40));\n");
  {
    auto conn = open_firebird(p);
    conn->execute("insert into bekleme_listesi (blkodu, fis_notu) values (?, ?)",
                  {7, "İlknur ılık"});
    conn->commit();
  }
  EXPECT_EQ(read_back(p), "İlknur ılık");

  // Another thread keeps the process's Turkish locale and attaches as well.
  std::string other;
  std::thread worker([&] {
    try {
      other = read_back(p);
    } catch (const std::exception& e) {
      other = e.what();
    }
  });
  worker.join();
  EXPECT_EQ(other, "İlknur ılık");

  // The client's calls leave this thread's own locale as the user set it.
  EXPECT_NE(std::toupper('i'), 'I');
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "tr_TR.UTF-8");
}

TEST(FbTurkishLocale, TheClientWorksUnderTheTurkishLocale) {
  TempDir tmp("qorvel-tr");
  EXPECT_EQ(testing::run_test_in_fresh_process("FbTurkishLocale.FreshProcess",
                                               {{kDirVariable, tmp.path().string()}}),
            0)
      << "the fresh process failed; its output is above";
}

}  // namespace
}  // namespace qorvel::db

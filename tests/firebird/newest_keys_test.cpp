// The newest pending keys found through the key's ascending index give what
// sorting the whole table gives, whatever the keys' layout and the filter.
#include <gtest/gtest.h>

#include <algorithm>

#include "db/newest_keys.h"
#include "support/fb_test_db.h"

namespace qorvel::db {
namespace {

struct Layout {
  const char* name;
  std::vector<int64_t> keys;
  int limit;
};

std::vector<int64_t> run_of(int64_t from, int64_t to, int64_t step = 1) {
  std::vector<int64_t> out;
  for (int64_t k = from; k <= to; k += step) out.push_back(k);
  return out;
}

std::vector<int64_t> joined(std::vector<int64_t> a, const std::vector<int64_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(NewestKeys, SameAsSortingTheWholeTable) {
  testing::FbTestDb db;
  const Layout layouts[] = {
      {"empty table", {}, 10},
      {"one key", {7}, 10},
      {"dense", run_of(1, 3000), 500},
      {"fewer than asked", run_of(1, 40), 500},
      {"sparse", run_of(5, 60000, 97), 300},
      {"old keys then a far jump", joined(run_of(1, 900), run_of(2000000000, 2000000100)), 500},
      {"highest key of the column", joined(run_of(1, 10), {2147483647}), 5},
  };
  for (const Layout& l : layouts) {
    auto con = db.connect();
    con->execute("DELETE FROM BEKLEME_LISTESI");
    auto insert = con->prepare("INSERT INTO BEKLEME_LISTESI (BLKODU, SUBE_KODU) VALUES (?, ?)");
    // Every seventh record is the branch's, so that the filter passes few of a span.
    for (int64_t k : l.keys) insert->execute({k, std::string(k % 7 == 0 ? "TRG" : "IZM")});
    con->commit();
    for (const std::string where : {"", " WHERE SUBE_KODU = 'TRG'"}) {
      std::vector<int64_t> sorted;
      for (const auto& row : con->execute("SELECT FIRST " + std::to_string(l.limit) + " BLKODU FROM BEKLEME_LISTESI" +
                                          where + " ORDER BY BLKODU DESC")
                                 .rows)
        sorted.push_back(row.at(0).as_int());
      EXPECT_EQ(newest_keys(*con, "BEKLEME_LISTESI", where, {}, l.limit), sorted) << l.name << where;
    }
    con->close();
  }
}

}  // namespace
}  // namespace qorvel::db

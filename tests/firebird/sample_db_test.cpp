// The sample store that ./run.sh opens holds what the program's features need.
#include <gtest/gtest.h>

#include <cstdlib>

#include "db/firebird.h"
#include "support/fb_test_db.h"

namespace qorvel::db {
namespace {

TEST(SampleStore, HoldsEveryCaseTheProgramHandles) {
  testing::TempDir dir;
  std::filesystem::path file = dir.path() / "ornek.fdb";
  std::string command = std::string(QORVEL_SAMPLE_DB_TOOL) + " '" + file.string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(std::system(command.c_str()), 0);  // an existing file is never replaced

  FbConnectParams p;
  p.database = file.string();
  auto conn = open_firebird(p);
  auto scalar = [&](const std::string& sql) { return conn->execute(sql).rows.at(0).at(0).as_int(); };
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM CARI"), 40);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM STOK"), 300);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM STOK s JOIN STOK_BARKOD b ON b.BLSTKODU = s.BLKODU WHERE s.BARKODU IS NULL"), 0);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM STOK WHERE CHAR_LENGTH(TRIM(BARKODU)) = 14"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM KASA WHERE AKTIF = 0"), 1);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM (SELECT s.BLKODU FROM STOK s LEFT JOIN STOKHR h ON h.BLSTKODU = s.BLKODU "
                   "AND COALESCE(h.SILINDI, 0) = 0 GROUP BY s.BLKODU "
                   "HAVING COALESCE(SUM(h.KPB_GMIK), 0) - COALESCE(SUM(h.KPB_CMIK), 0) <= 1)"),
            10);
  // Generators continue after the rows already there.
  EXPECT_GT(scalar("SELECT GEN_ID(STOKHR_GEN, 1) FROM RDB$DATABASE"), scalar("SELECT MAX(BLKODU) FROM STOKHR"));

  config::FirebirdSettings s;
  s.host = "";
  s.database = file.string();
  FirebirdClient client(s);
  auto rows = client.list_bekleme();
  ASSERT_EQ(rows.size(), 120u);
  int ctrl_b = 0, caret_b = 0, crlf = 0, empty = 0, discounted = 0;
  for (const BeklemeRow& r : rows) {
    const std::string& d = r.dataset.value_or("");
    ctrl_b += d.find('\x02') != std::string::npos;
    caret_b += d.find("^BSTOKKODU=") != std::string::npos;
    crlf += d.find("\r\nSTOKKODU=") != std::string::npos;
    empty += d.find("[RecNo") == std::string::npos;
    discounted += r.genel_blob && r.genel_blob->find("ISK_1_ORAN") != std::string::npos;
  }
  EXPECT_EQ(ctrl_b, 40);
  EXPECT_EQ(caret_b, 40);
  EXPECT_EQ(crlf + empty, 40);
  EXPECT_EQ(empty, 1);
  EXPECT_GT(discounted, 0);
  EXPECT_GE(client.list_kaydeden().size(), 5u);
  EXPECT_GE(client.list_sube_kodlari().size(), 3u);
}

}  // namespace
}  // namespace qorvel::db

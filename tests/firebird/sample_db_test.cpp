// The sample store that ./run.sh opens holds what the program's features need.
#include <gtest/gtest.h>

#include <cstdlib>

#include "db/firebird.h"
#include "db/firebird_erp.h"
#include "support/fb_test_db.h"

namespace qorvel::db {
namespace {

// Runs the tool twice on one path, then reads the file back in two ways: with plain SQL, and
// through FirebirdClient, so that the rows are also seen as the program itself reads them.
TEST(SampleStore, HoldsEveryCaseTheProgramHandles) {
  testing::TempDir dir;
  std::filesystem::path file = dir.path() / "ornek.fdb";
  // std::system hands this text to a shell, so the path is quoted; a blank in the temporary
  // folder's name would otherwise split it into two arguments.
  std::string command = std::string(QORVEL_SAMPLE_DB_TOOL) + " '" + file.string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(std::system(command.c_str()), 0);  // an existing file is never replaced

  FbConnectParams p;
  p.database = file.string();
  auto conn = open_firebird(p);
  // at() throws when a query returns no row, so an empty result fails the test instead of being
  // read past its end.
  auto scalar = [&](const std::string& sql) { return conn->execute(sql).rows.at(0).at(0).as_int(); };
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM CARI"), 40);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM STOK"), 300);
  // Cards with no barcode of their own that can still be found through a row in STOK_BARKOD.
  EXPECT_GT(scalar("SELECT COUNT(*) FROM STOK s JOIN STOK_BARKOD b ON b.BLSTKODU = s.BLKODU WHERE s.BARKODU IS NULL"), 0);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM STOK WHERE CHAR_LENGTH(TRIM(BARKODU)) = 14"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM KASA WHERE AKTIF = 0"), 1);
  // Cards with at most 1 on hand: 5 in and 4 out leaves 1 and counts. The left join keeps cards
  // without moves, whose null sums become 0. The SILINDI test belongs in the ON clause, since in a
  // WHERE it would drop cards whose moves are all marked.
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
  // The rows come in three layouts by field separator: the byte 0x02, the two characters ^B, or CR
  // LF. The expected counts add up to the whole list: 40 + 40 + 39 + 1 without any record = 120.
  int ctrl_b = 0, caret_b = 0, crlf = 0, empty = 0, discounted = 0;
  for (const BeklemeRow& r : rows) {
    // value_or returns a new string, which the const reference keeps alive for the loop body. A
    // null dataset becomes empty text and so counts under empty.
    const std::string& d = r.dataset.value_or("");
    // Each find yields 0 or 1, so a row counts once however many separators it holds.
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

TEST(SampleStore, GrowsToTheSizeAskedWithEveryNumberSeriesContinued) {
  testing::TempDir dir;
  std::filesystem::path file = dir.path() / "buyuk.fdb";
  auto run = [&](const std::string& options) {
    return std::system((std::string(QORVEL_SAMPLE_DB_TOOL) + " " + options + " > /dev/null 2>&1").c_str());
  };
  // Neither call gives its option a number: the first passes x, and in the second the path stands
  // where the count belongs. Both must fail before a file is created.
  EXPECT_NE(run("--invoices x '" + file.string() + "'"), 0);
  EXPECT_NE(run("--pending '" + file.string() + "'"), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_EQ(run("--invoices 300 --stock-cards 400 --pending 150 '" + file.string() + "'"), 0);

  FbConnectParams p;
  p.database = file.string();
  auto conn = open_firebird(p);
  auto scalar = [&](const std::string& sql) { return conn->execute(sql).rows.at(0).at(0).as_int(); };
  // The 300 invoices asked for are added to 3 others, which the query below skips with BLKODU > 3.
  // The card and pending counts are totals instead: exactly 400 and 150.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM FATURA"), 303);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM STOK"), 400);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM BEKLEME_LISTESI"), 150);
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT BARKODU) FROM STOK WHERE BARKODU IS NOT NULL"),
            scalar("SELECT COUNT(*) FROM STOK WHERE BARKODU IS NOT NULL"));
  // Every invoice has its lines, stock moves and debit; closed ones their collection and cash row.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM FATURA f WHERE f.BLKODU > 3 AND NOT EXISTS "
                   "(SELECT 1 FROM FATURAHR h WHERE h.BLFTKODU = f.BLKODU)"),
            0);
  // The escape makes the underscore literal. Unescaped, it matches any one character, so FT_%
  // would also take a text such as FTO_12.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM FATURAHR"), scalar("SELECT COUNT(*) FROM STOKHR WHERE ENTEGRASYON LIKE 'FT!_%' ESCAPE '!'"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM KASAHR"), 200);
  // 500 matches 300 debits plus 200 collections, one for each cash row.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM CARIHR"), 500);
  EXPECT_EQ(scalar("SELECT MON$FORCED_WRITES FROM MON$DATABASE"), 1);
  // GEN_ID with step 1 returns the next key to be handed out, which must lie above every stored
  // one or the next insert would collide.
  EXPECT_GT(scalar("SELECT GEN_ID(FATURA_GEN, 1) FROM RDB$DATABASE"), scalar("SELECT MAX(BLKODU) FROM FATURA"));

  // GR continues after the sample's GR0042 beside the longer GRE2026 numbers.
  FirebirdErpClient erp([&] { return open_firebird(p); });
  auto erp_con = erp.connect();
  // GRE2026 numbers start with GR too, so this also shows that the two series are kept apart: 0042
  // plus 120 further numbers gives 0162.
  EXPECT_EQ(erp.collect_document_numbers(*erp_con, "GR"), (std::vector<std::string>{"GR0162", "GR0162"}));
  EXPECT_EQ(erp.collect_document_numbers(*erp_con, "MN"), (std::vector<std::string>{"MN0067", "MN0067"}));
  EXPECT_EQ(erp.collect_document_numbers(*erp_con, "GRE2026"),
            (std::vector<std::string>{"GRE2026000000090", "GRE2026000000090"}));
}

}  // namespace
}  // namespace qorvel::db

/*
 * Checks how a script is cut into statements and how it runs on a Firebird database. The splitting
 * test compares plain text and needs no database. The other two open a test database: one reads
 * the system tables to see that the ERP schema is there, the other runs a script that must fail
 * halfway.
 */
#include <gtest/gtest.h>

#include "db/sql_script.h"
#include "support/fb_test_db.h"
#include "util/errors.h"
#include "util/files.h"

#include <map>

namespace qorvel::db {
namespace {

TEST(SqlScript, SplitsAtTerminatorsOutsideQuotesAndComments) {
  const char* script =
      "-- a comment; with a semicolon\n"
      "CREATE TABLE A (X VARCHAR(10) DEFAULT 'a;b');\n"
      "/* block; comment */ INSERT INTO A VALUES ('it''s; ok');\n"
      "SET TERM ^ ;\n"
      "CREATE TRIGGER TR FOR A BEFORE INSERT AS BEGIN NEW.X = 'x;'; END^\n"
      "SET TERM ; ^\n"
      "COMMIT;";
  auto parts = split_sql_script(script);
  // The two SET TERM lines only switch the terminator and are not returned, and neither are the
  // comments.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], "CREATE TABLE A (X VARCHAR(10) DEFAULT 'a;b')");
  // The doubled quote must not end the quoted text, or the semicolon after it would split the
  // statement.
  EXPECT_EQ(parts[1], "INSERT INTO A VALUES ('it''s; ok')");
  // While ^ is the terminator, the semicolons of the trigger body do not split it.
  EXPECT_EQ(parts[2], "CREATE TRIGGER TR FOR A BEFORE INSERT AS BEGIN NEW.X = 'x;'; END");
  EXPECT_EQ(parts[3], "COMMIT");
}

TEST(SqlScript, ErpSchemaCreatesEveryTableAndGenerator) {
  testing::FbTestDb db;
  auto conn = db.connect();
  // The system tables pad names with blanks, so without TRIM the lookups by name below would miss.
  auto rs = conn->execute(
      "SELECT TRIM(RDB$RELATION_NAME), COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$SYSTEM_FLAG = 0 "
      "GROUP BY 1 ORDER BY 1");
  std::map<std::string, int64_t> columns;
  for (const Row& r : rs.rows) columns[r[0].as_text()] = r[1].as_int();
  EXPECT_EQ(columns["FATURA"], 103);
  EXPECT_EQ(columns["FATURAHR"], 73);
  EXPECT_EQ(columns["KASAHR"], 12);
  // operator[] gives 0 for a table that is absent, which fails the check under that table's name.
  for (const char* t : {"BEKLEME_LISTESI", "STOKHR", "CARIHR", "STOK", "STOK_BARKOD", "BARKOD", "CARI", "KASA", "DEPO"})
    EXPECT_GT(columns[t], 0) << t;
  // A first step of 1 that returns 1 shows that the generator stood at 0.
  for (const char* g : {"FATURA_GEN", "FATURAHR_GEN", "STOKHR_GEN", "CARIHR_GEN", "KASAHR_GEN"})
    EXPECT_EQ(conn->execute(std::string("SELECT GEN_ID(") + g + ", 1) FROM RDB$DATABASE").rows.at(0).at(0),
              Value(1LL));
}

TEST(SqlScript, FailingStatementNamesItself) {
  testing::FbTestDb db(false);
  auto conn = db.connect();
  try {
    run_sql_script(*conn, "CREATE TABLE A (X INTEGER);\nCREATE TABLE A (X INTEGER);");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find("Komut: CREATE TABLE A"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace qorvel::db

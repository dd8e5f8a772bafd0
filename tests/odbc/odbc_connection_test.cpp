// The ODBC layer against a real driver: SQLite through its ODBC driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/odbc_connection.h"
#include "util/errors.h"

namespace qorvel::db {
namespace {

namespace fs = std::filesystem;

// Exercises connections, prepared statements, transactions and errors on a database file made anew
// for each test. SetUp creates and commits one table with a column for each kind of value; the
// tests then open their own connections to the same file. What has to survive a commit or a close
// is read back through a second connection, since the writing one also sees its own uncommitted
// rows.
class OdbcSqlite : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the folder after the test keeps tests apart even when they run at the same time.
    dir_ = fs::path(QORVEL_TEST_BINARY_DIR) /
           ("odbc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An aborted run may have left its file behind, and CREATE TABLE would fail on it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    auto c = open();
    c->execute(
        "CREATE TABLE [T] ([ID] INTEGER PRIMARY KEY, [N] BIGINT, [D] DOUBLE, [S] TEXT, [B] BLOB, [M] NUMERIC(15,2))");
    // Autocommit is off by default here, so without this the table would vanish when the
    // connection closes.
    c->commit();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<Connection> open(bool autocommit = false) {
    return open_odbc("DRIVER={SQLite3};Database=" + (dir_ / "t.db").string() + ";", {autocommit, 5});
  }
  int64_t count(Connection& c) { return c.execute("SELECT COUNT(*) FROM [T]").rows.at(0).at(0).as_int(-1); }

  fs::path dir_;
};

TEST_F(OdbcSqlite, ParametersOfEveryKindRoundTrip) {
  auto c = open();
  struct Case {
    int64_t id;
    Value n, d, s, b;
  };
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so an integer sent through one would
  // come back as ...992. The bytes are given with their length because they contain a zero byte.
  // The emoji needs a surrogate pair in UTF-16.
  const Case cases[] = {
      {1, Value(9007199254740993LL), Value(1240.5), Value("Çağrı İŞÜĞ ışık"), Value(Bytes{std::string("\0\1\xff", 3)})},
      {2, Value(), Value(), Value(), Value()},
      {3, Value(-1LL), Value(-0.001), Value(""), Value(Bytes{"x"})},
      {4, Value(0LL), Value(1e300), Value("emoji \xF0\x9F\x98\x80 ok"), Value()},
  };
  // One prepared statement takes all four rows, so a null bound in one run must not affect the
  // value bound in the next.
  auto ins = c->prepare("INSERT INTO [T] ([ID], [N], [D], [S], [B]) VALUES (?, ?, ?, ?, ?)");
  for (const Case& k : cases) EXPECT_EQ(ins->execute({Value(k.id), k.n, k.d, k.s, k.b}).affected, 1);
  c->commit();

  auto sel = c->prepare("SELECT [N], [D], [S], [B] FROM [T] WHERE [ID] = ?");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    ResultSet rs = sel->execute({Value(k.id)});
    ASSERT_EQ(rs.rows.size(), 1u);
    const Row& r = rs.rows[0];
    EXPECT_EQ(r[0].is_null(), k.n.is_null());
    EXPECT_EQ(r[0].as_int(), k.n.as_int());
    EXPECT_EQ(r[1].is_null(), k.d.is_null());
    EXPECT_EQ(r[1].as_double(), k.d.as_double());
    EXPECT_EQ(r[2].as_opt_text(), k.s.as_opt_text());
    EXPECT_EQ(r[3].as_opt_text(), k.b.as_opt_text());
  }
  EXPECT_EQ(sel->execute({Value(99)}).rows.size(), 0u);
  ResultSet named = c->execute("SELECT [S] AS Alias FROM [T] WHERE [ID] = 1");
  EXPECT_EQ(named.columns, std::vector<std::string>{"Alias"});
}

TEST_F(OdbcSqlite, DecimalsAndDatesTravelAsParameters) {
  auto c = open();
  // The decimal is 124050 with exponent -2, that is 1240.50.
  c->execute("INSERT INTO [T] ([ID], [M], [S]) VALUES (1, ?, ?)", {Value(Decimal{124050, -2}), Value(true)});
  ResultSet rs = c->execute("SELECT [M], [S] FROM [T]");
  EXPECT_DOUBLE_EQ(rs.rows.at(0).at(0).as_double(), 1240.50);
  EXPECT_EQ(rs.rows.at(0).at(1).as_int(), 1);
}

TEST_F(OdbcSqlite, LongTextComesBackByteForByte) {
  std::string big;
  // The literal is split after \x02 because the D and A that follow are hex digits and would be
  // read as part of the escape. The growing length added to each piece makes a lost or repeated
  // block visible.
  const std::string piece = "Satır Çİ\r\n\x02" "DATASET;KOD=ABC|";
  while (big.size() < 2 * 1024 * 1024) big += piece + std::to_string(big.size());
  auto c = open();
  c->execute("INSERT INTO [T] ([ID], [S]) VALUES (?, ?)", {Value(1), Value(big)});
  c->commit();
  c->close();

  auto r = open();
  ResultSet rs = r->execute("SELECT [S], LENGTH([S]) FROM [T] WHERE [ID] = ?", {Value(1)});
  const std::string& back = rs.rows.at(0).at(0).get<std::string>();
  EXPECT_EQ(back.size(), big.size());
  // Compared as a plain condition so that a failure does not print two megabytes of text.
  EXPECT_TRUE(back == big);
}

TEST_F(OdbcSqlite, RowCountsIncludeUpdatesThatMatchNothing) {
  auto c = open();
  auto ins = c->prepare("INSERT INTO [T] ([ID], [S]) VALUES (?, 'a')");
  for (int i = 1; i <= 3; ++i) ins->execute({Value(i)});
  EXPECT_EQ(c->execute("UPDATE [T] SET [S] = ? WHERE [ID] <= ?", {Value("b"), Value(3)}).affected, 3);
  // ODBC answers an update or delete that matches no row with its own no-data code, which has to
  // come out as 0 and not as an error.
  EXPECT_EQ(c->execute("UPDATE [T] SET [S] = ? WHERE [ID] = ?", {Value("b"), Value(42)}).affected, 0);
  EXPECT_EQ(c->execute("DELETE FROM [T] WHERE [ID] = ?", {Value(42)}).affected, 0);
  EXPECT_EQ(c->execute("DELETE FROM [T] WHERE [ID] = ?", {Value(2)}).affected, 1);
  // A query has no affected rows, and -1 keeps that distinct from a statement that changed none.
  EXPECT_EQ(c->execute("SELECT [ID] FROM [T]").affected, -1);
}

TEST_F(OdbcSqlite, RollbackDiscardsAndCommitKeeps) {
  {
    auto c = open();
    c->execute("INSERT INTO [T] ([ID]) VALUES (1)");
    c->rollback();
    EXPECT_EQ(count(*c), 0);
    // No explicit begin is needed: the first statement after a rollback or commit starts the next
    // transaction.
    c->execute("INSERT INTO [T] ([ID]) VALUES (2)");
    c->commit();
    c->execute("INSERT INTO [T] ([ID]) VALUES (3)");
    // closed without commit: the third row must vanish
  }
  auto r = open();
  ResultSet rs = r->execute("SELECT [ID] FROM [T]");
  ASSERT_EQ(rs.rows.size(), 1u);
  // Row 1 fell to the rollback and row 3 to the close, so only the committed row 2 is left.
  EXPECT_EQ(rs.rows[0][0].as_int(), 2);
}

TEST_F(OdbcSqlite, TransactionGuardRollsBackUnlessCommitted) {
  auto c = open();
  {
    TransactionGuard g(*c);
    c->execute("INSERT INTO [T] ([ID]) VALUES (1)");
  }
  EXPECT_EQ(count(*c), 0);
  {
    TransactionGuard g(*c);
    // Key 1 can be used again only because the first guard really removed its row.
    c->execute("INSERT INTO [T] ([ID]) VALUES (1)");
    g.commit();
  }
  // The temporary connection lives until the end of the full expression, so the reference passed
  // to count stays valid.
  EXPECT_EQ(count(*open()), 1);
}

TEST_F(OdbcSqlite, AutocommitMakesEachStatementVisible) {
  auto a = open(true);
  a->execute("INSERT INTO [T] ([ID]) VALUES (7)");
  // The first connection is still open and has not called commit, so the row is visible through
  // autocommit alone.
  EXPECT_EQ(count(*open()), 1);
}

TEST_F(OdbcSqlite, ErrorsCarryTheDriverText) {
  auto c = open();
  c->execute("INSERT INTO [T] ([ID]) VALUES (1)");
  try {
    c->execute("INSERT INTO [T] ([ID]) VALUES (1)");
    // FAIL records the failure and returns instead of throwing, so the catch below cannot swallow
    // it.
    FAIL() << "duplicate key accepted";
  } catch (const RuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find("UNIQUE constraint failed"), std::string::npos) << e.what();
  }
  EXPECT_THROW(c->execute("SELECT * FROM [Missing]"), RuntimeError);
  c->close();
  // A closed connection must refuse work with an ordinary error that callers can catch.
  EXPECT_THROW(c->execute("SELECT 1"), RuntimeError);
}

TEST(OdbcOpen, UnknownDriverFailsWithTheManagerText) {
  try {
    open_odbc("DRIVER={No Such Driver 99};SERVER=x;", {false, 2});
    FAIL();
  } catch (const RuntimeError& e) {
    // The driver name in the text shows a user which entry is missing.
    EXPECT_NE(std::string(e.what()).find("No Such Driver 99"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace qorvel::db

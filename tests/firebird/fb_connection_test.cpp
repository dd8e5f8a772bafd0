// The Firebird connection layer against a real embedded database.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "db/fb_session.h"
#include "support/fb_test_db.h"

namespace qorvel::db {
namespace {

using testing::FbTestDb;

// Runs the connection layer against a real database file and checks values, row counts,
// transactions, error texts, kept statements, signal handlers and file locks. The FbConnectionTest
// cases share one database and its table T; each opens its own connection and starts with T empty,
// and a second connection shows what was really committed. The held-file test starts this same
// program again as the holder and talks to it through two pipes. count_signal does nothing, as
// only its address is compared.
void count_signal(int) {}

// First in the suite, so that it also sees the client's first attach in this process.
TEST(FbSignals, AttachLeavesTheProgramsHandlersInPlace) {
  struct sigaction mine {}, before_term {}, now_int {}, now_term {};
  mine.sa_handler = count_signal;
  sigemptyset(&mine.sa_mask);
  struct sigaction saved_int {};
  // SIGINT gets a handler of the program's own, with the former one kept in saved_int; SIGTERM is
  // only read, its new action being null. Both an installed and an untouched handler are thus
  // covered.
  sigaction(SIGINT, &mine, &saved_int);
  sigaction(SIGTERM, nullptr, &before_term);
  {
    // The inner scope ends the connection and the database before the handlers are read, so
    // detaching is covered along with attaching.
    FbTestDb db(false);
    db.connect()->execute("SELECT 1 FROM RDB$DATABASE");
  }
  // One call does both: it puts the former SIGINT handler back and hands out the one in force
  // after the attach.
  sigaction(SIGINT, &saved_int, &now_int);
  sigaction(SIGTERM, nullptr, &now_term);
  EXPECT_EQ(now_int.sa_handler, count_signal);
  EXPECT_EQ(now_term.sa_handler, before_term.sa_handler);
}

class FbConnectionTest : public ::testing::Test {
 protected:
  // Runs once for the suite, so the costly database creation is not repeated for each test.
  static void SetUpTestSuite() {
    db_ = new FbTestDb(false);
    auto conn = db_->connect();
    conn->execute(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, I BIGINT, D DOUBLE PRECISION, N NUMERIC(15,2), "
        "N3 NUMERIC(9,3), S VARCHAR(100), C CHAR(5), O VARCHAR(10) CHARACTER SET OCTETS, DT DATE, TS TIMESTAMP, "
        "B BOOLEAN, TX BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE 0, SM SMALLINT)");
    // A sequence is not set back by a rollback or by emptying T. The RETURNING test expects its
    // first value, so another test drawing from G would break it.
    conn->execute("CREATE SEQUENCE G");
    // The tests work on connections of their own, which cannot see the table until this commit.
    conn->commit();
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }
  void SetUp() override {
    conn_ = db_->connect();
    // Some tests commit their rows and these outlast the connection, so the table is cleared here,
    // not on the way out.
    conn_->execute("DELETE FROM T");
    conn_->commit();
  }
  // A column name cannot be bound as a parameter and is joined into the text; the value is bound.
  // Nothing is committed here.
  void insert(int id, const char* column, const Value& v) {
    conn_->execute(std::string("INSERT INTO T (ID, ") + column + ") VALUES (?, ?)", {id, v});
  }
  Value read(int id, const char* column) {
    auto rs = conn_->execute(std::string("SELECT ") + column + " FROM T WHERE ID = ?", {id});
    // ASSERT would need a void function, so the failure is noted and a null value returned when
    // the row is missing.
    EXPECT_EQ(rs.rows.size(), 1u);
    return rs.rows.empty() ? Value() : rs.rows[0][0];
  }

  // Owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite.
  static FbTestDb* db_;
  // Goes away with each test's fixture object, thus before the suite deletes the database under
  // it.
  std::unique_ptr<Connection> conn_;
};
FbTestDb* FbConnectionTest::db_ = nullptr;

// At least 102400 bytes, more than the 64 KB one blob segment can hold, so the text has to travel
// in several pieces. Two-byte Turkish letters, line ends and a control byte must come through
// unchanged.
std::string big_text() {
  std::string s;
  while (s.size() < 100 * 1024) s += "Şube=İĞÜÖÇ ışğ\r\nSTOK_ADI=ELMA\x02KDV=20\t\r\n";
  return s;
}

TEST_F(FbConnectionTest, EveryValueTypeRoundTrips) {
  struct Case {
    // The column's type decides how the value is converted on its way in and what comes back.
    const char* column;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so integers must not pass through
    // one. 1858-11-16 lies one day before the engine's day zero and needs a negative day number.
    Value in;
    // Differs from `in` where the column converts: 12.5 in NUMERIC(15,2) returns as 1250 with
    // scale -2, that is 12.50. CHAR(5) is padded by characters and not bytes, so the three letters
    // of "ığş", six bytes in UTF-8, get two blanks.
    Value out;
  } cases[] = {
      {"I", Value(9007199254740993LL), Value(9007199254740993LL)},
      {"D", Value(1234.5678), Value(1234.5678)},
      {"N", Value(Decimal{1234567, -2}), Value(Decimal{1234567, -2})},
      {"N", Value(12.5), Value(Decimal{1250, -2})},
      {"N3", Value(Decimal{-5, -3}), Value(Decimal{-5, -3})},
      {"D", Value(Decimal{250, -2}), Value(2.5)},
      {"S", Value("Şişli İğdır ığüşöç"), Value("Şişli İğdır ığüşöç")},
      {"S", Value("\xDE" "ube"), Value("Şube")},  // Windows-1254 bytes are decoded before sending
      {"S", Value(42), Value("42")},
      {"C", Value("ab"), Value("ab   ")},
      {"C", Value("ığş"), Value("ığş  ")},
      {"O", Value(Bytes{std::string("\x00\xFF\x02", 3)}), Value(Bytes{std::string("\x00\xFF\x02", 3)})},
      {"DT", Value(Date{2024, 2, 29}), Value(Date{2024, 2, 29})},
      {"DT", Value(Date{1858, 11, 16}), Value(Date{1858, 11, 16})},
      {"TS", Value(DateTime{2025, 12, 31, 23, 59, 58, 123400}), Value(DateTime{2025, 12, 31, 23, 59, 58, 123400})},
      {"B", Value(true), Value(true)},
      {"B", Value(false), Value(false)},
      {"SM", Value(true), Value(1LL)},
      {"TX", Value(big_text()), Value(big_text())},
      {"TX", Value(""), Value("")},
      {"BIN", Value(Bytes{std::string(70000, '\xEE')}), Value(Bytes{std::string(70000, '\xEE')})},
      // Archived time stamps carry six fractional digits; a text column keeps them all.
      {"TS", Value("2026-12-15 10:11:12.345600"), Value(DateTime{2026, 12, 15, 10, 11, 12, 345600})},
      {"TS", Value("2026-12-15 10:11:12"), Value(DateTime{2026, 12, 15, 10, 11, 12, 0})},
      {"S", Value("2026-12-15 10:11:12.345600"), Value("2026-12-15 10:11:12.345600")},
  };
  int id = 0;
  for (const Case& c : cases) {
    // Built before id is raised, so the trace #0 belongs to row 1.
    SCOPED_TRACE(std::string(c.column) + " #" + std::to_string(id));
    insert(++id, c.column, c.in);
    EXPECT_EQ(read(id, c.column), c.out);
  }
  // Without the commit the second attachment would find no rows.
  conn_->commit();
  // Values read through a fresh attachment are the same as those just written.
  auto other = db_->connect();
  // Row 19 is the nineteenth case, the big text; a case added above it shifts this number.
  EXPECT_EQ(other->execute("SELECT TX FROM T WHERE ID = 19").rows.at(0).at(0), Value(big_text()));
}

TEST_F(FbConnectionTest, NullsGoInAndComeBackForEveryColumn) {
  // Eleven columns and eleven nulls; the parentheses in Params(11, Value()) ask for eleven copies,
  // where braces would make a list of two values.
  conn_->execute("INSERT INTO T (ID, I, D, N, S, C, O, DT, TS, B, TX, BIN) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 Params(11, Value()));
  // X is a computed null with no table column behind it.
  auto rs = conn_->execute("SELECT I, D, N, S, C, O, DT, TS, B, TX, BIN, CAST(NULL AS INTEGER) AS X FROM T");
  ASSERT_EQ(rs.rows.size(), 1u);
  for (size_t i = 0; i < rs.columns.size(); ++i) EXPECT_TRUE(rs.rows[0][i].is_null()) << rs.columns[i];
  EXPECT_EQ(rs.columns.back(), "X");
}

TEST_F(FbConnectionTest, AffectedRowsFollowTheStatementKind) {
  // One prepared statement serves all three inserts, and each run reports its own row, not a
  // running sum.
  auto ins = conn_->prepare("INSERT INTO T (ID, S) VALUES (?, ?)");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(ins->execute({i, "x"}).affected, 1);
  EXPECT_EQ(conn_->execute("UPDATE T SET S = 'y' WHERE ID > ?", {0}).affected, 3);
  EXPECT_EQ(conn_->execute("UPDATE T SET S = 'y' WHERE ID = ?", {99}).affected, 0);
  EXPECT_EQ(conn_->execute("DELETE FROM T WHERE ID = ?", {2}).affected, 1);
  // A plain SELECT has no affected rows to report and gives -1, which keeps it apart from an
  // UPDATE that met no row and gives 0.
  EXPECT_EQ(conn_->execute("SELECT * FROM T").affected, -1);
  // The first value of G is 1, so the key is 101. With RETURNING the statement yields a row and an
  // affected count together.
  auto ret = conn_->execute("INSERT INTO T (ID, S) VALUES (GEN_ID(G, 1) + 100, ?) RETURNING ID, S", {"r"});
  ASSERT_EQ(ret.rows.size(), 1u);
  EXPECT_EQ(ret.rows[0][0], Value(101LL));
  EXPECT_EQ(ret.rows[0][1], Value("r"));
  EXPECT_EQ(ret.affected, 1);
}

TEST_F(FbConnectionTest, CommitKeepsAndRollbackDiscards) {
  insert(1, "S", "kept");
  conn_->commit();
  insert(2, "S", "dropped");
  conn_->rollback();
  insert(3, "S", "never committed");
  conn_.reset();  // closing without commit rolls back
  // Another connection sees committed rows alone: row 1, but neither the rolled back row 2 nor row
  // 3.
  auto other = db_->connect();
  auto rs = other->execute("SELECT ID FROM T ORDER BY ID");
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0], Value(1LL));
}

TEST_F(FbConnectionTest, ARepeatedReadSeesEveryChange) {
  // The text stays the same for each count, so a statement or result kept from the earlier read
  // would be used here if it could go stale.
  const std::string count = "SELECT COUNT(*) FROM T WHERE S = ?";
  auto counted = [&](const char* s) { return conn_->execute(count, {std::string(s)}).rows.at(0).at(0); };
  EXPECT_EQ(counted("a"), Value(0LL));
  insert(1, "S", "a");
  EXPECT_EQ(counted("a"), Value(1LL)) << "the same read again sees this transaction's row";
  EXPECT_EQ(counted("b"), Value(0LL));
  // conn_ runs no further statement until the other connection has committed row 2; the count of 2
  // is then made of one row from each.
  conn_->commit();
  auto other = db_->connect();
  other->execute("INSERT INTO T (ID, S) VALUES (2, 'a')");
  other->commit();
  EXPECT_EQ(counted("a"), Value(2LL)) << "and another connection's commit";
  other->close();
}

TEST_F(FbConnectionTest, ErrorsCarryTheServerTextAndSqlstate) {
  // Serves twice: it makes key 1 a duplicate in the first case, and, being uncommitted, it shows
  // at the end that failed statements did not roll the transaction back.
  insert(1, "S", "a");
  // The third case sends 150 characters to a VARCHAR(100).
  struct Case {
    std::string sql;
    Params params;
    std::string state;
    std::string text;
  } cases[] = {
      {"INSERT INTO T (ID) VALUES (?)", {1}, "23000", "PRIMARY or UNIQUE KEY"},
      {"SELEC 1 FROM RDB$DATABASE", {}, "42000", "Token unknown"},
      {"INSERT INTO T (ID, S) VALUES (?, ?)", {5, std::string(150, 'x')}, "22001", "string right truncation"},
      {"SELECT * FROM NO_SUCH_TABLE", {}, "42S02", "NO_SUCH_TABLE"},
  };
  for (const Case& c : cases) {
    try {
      conn_->execute(c.sql, c.params);
      // Reached only when the statement did not throw.
      ADD_FAILURE() << c.sql;
    } catch (const FbError& e) {
      EXPECT_EQ(e.sqlstate(), c.state) << e.what();
      // A Turkish first line, then the engine's own text.
      EXPECT_EQ(std::string(e.what()).rfind("Firebird veritabanı hatası:\n", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("SQLSTATE " + c.state), std::string::npos) << e.what();
    }
  }
  // The connection still works after every failure.
  EXPECT_EQ(read(1, "S"), Value("a"));
}

TEST_F(FbConnectionTest, WrongParameterCountIsRefused) {
  // Too few parameters and too many are both refused.
  EXPECT_THROW(conn_->execute("SELECT * FROM T WHERE ID = ?", {}), RuntimeError);
  EXPECT_THROW(conn_->execute("SELECT * FROM T WHERE ID = ?", {1, 2}), RuntimeError);
}

TEST_F(FbConnectionTest, PreparedStatementRunsManyTimesAndFailsCleanlyAfterClose) {
  // Prepared before a row exists, yet each run sees the row inserted just before it in the same
  // transaction.
  auto sel = conn_->prepare("SELECT S FROM T WHERE ID = ?");
  for (int i = 1; i <= 20; ++i) {
    insert(i, "S", std::to_string(i));
    EXPECT_EQ(sel->execute({i}).rows.at(0).at(0), Value(std::to_string(i)));
  }
  conn_->commit();
  // Statements survive commits; after close they refuse to run instead of crashing.
  EXPECT_EQ(sel->execute({7}).rows.size(), 1u);
  // sel outlives the connection's close, so it must notice that its connection is gone.
  conn_->close();
  EXPECT_THROW(sel->execute({7}), RuntimeError);
  EXPECT_THROW(conn_->prepare("SELECT 1 FROM RDB$DATABASE"), RuntimeError);
}

// Statements asked again keep their preparation across commits, whether run
// through execute() or prepare(); a rollback lets them go, so that an
// attachment kept idle holds none. Counted as the engine lists them.
TEST_F(FbConnectionTest, StatementsStayPreparedAcrossCommitsUntilARollback) {
  // The engine's number for this attachment, by which the watcher picks out its statements.
  const int64_t mine = conn_->execute("SELECT CURRENT_CONNECTION FROM RDB$DATABASE").rows.at(0).at(0).as_int();
  // A second attachment does the counting, so its own query is not among the statements counted.
  auto watcher = db_->connect();
  auto prepared = [&](const std::string& head) {
    const int64_t n = watcher
                          ->execute("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = ? "
                                    "AND MON$SQL_TEXT STARTING WITH ?",
                                    {mine, head})
                          .rows.at(0)
                          .at(0)
                          .as_int();
    watcher->commit();  // the next count sees the engine anew
    return n;
  };
  const std::string select = "SELECT S FROM T WHERE ID = ?", insert = "INSERT INTO T (ID, S) VALUES (?, ?)";
  int id = 0;
  // One text goes through execute(), the other through a prepared object that is dropped at the
  // end of its line; a count of 1 afterwards means that the connection kept the preparation.
  auto run_both = [&] {
    ++id;
    conn_->execute(insert, {id, std::string("x")});
    conn_->prepare(select)->execute({id});
  };
  run_both();
  conn_->commit();
  EXPECT_EQ(prepared(select), 1);
  EXPECT_EQ(prepared(insert), 1);
  // The same two texts again: reuse leaves the counts at 1, a fresh preparation beside the kept
  // one would make them 2.
  run_both();
  conn_->commit();
  EXPECT_EQ(prepared(select), 1) << "prepared again instead of reused";
  EXPECT_EQ(prepared(insert), 1) << "prepared again instead of reused";
  // read() builds exactly the text of `select`, so this adds no other statement for T.
  EXPECT_EQ(read(1, "S"), Value("x"));
  conn_->rollback();
  EXPECT_EQ(prepared(select), 0);
  EXPECT_EQ(prepared(insert), 0);
  watcher->close();
}

TEST_F(FbConnectionTest, ColumnNamesUseAliases) {
  // T is empty, yet the column names are there. A column without an alias takes the engine's name,
  // MULTIPLY for the product.
  auto rs = conn_->execute("SELECT ID AS ALIAS_ID, ID * 2, S FROM T");
  EXPECT_EQ(rs.columns, (std::vector<std::string>{"ALIAS_ID", "MULTIPLY", "S"}));
}

TEST(FbConnectionOpen, MissingFileFailsWithTheClientText) {
  testing::TempDir dir;
  FbConnectParams p;
  // The folder is new and the file is never created in it.
  p.database = (dir.path() / "yok.fdb").string();
  try {
    open_firebird(p);
    FAIL();
  } catch (const FbError& e) {
    EXPECT_NE(std::string(e.what()).find("yok.fdb"), std::string::npos) << e.what();
    EXPECT_EQ(e.sqlstate(), "08001");
  }
}

// Runs only as the other program of the next test: holds the named file open
// until its standard input closes.
TEST(FbHeldFile, HolderProcess) {
  const char* path = std::getenv("QORVEL_TEST_HOLD_FDB");
  if (!path) GTEST_SKIP() << "only as the holder started by AFileHeldByAnotherProgramSaysSo";
  FbConnectParams p;
  p.database = path;
  p.user = "SYSDBA";
  p.password = "masterkey";
  // Must be open before the word is written to descriptor 3, since the parent takes that word as
  // proof that the file is held.
  auto held = open_firebird(p);
  (void)!::write(3, "held", 4);
  char c;
  // Blocks until the parent closes its end of the pipe; read then returns 0 and the attachment is
  // released.
  while (::read(0, &c, 1) > 0) {
  }
}

TEST(FbHeldFile, AFileHeldByAnotherProgramSaysSo) {
  FbTestDb db(false);
  // One pipe per direction: to_child ends the holder by being closed, from_child carries its ready
  // word.
  int to_child[2], from_child[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(from_child), 0);
  // The child at once becomes a new run of this program, so the file is held by a process with a
  // client of its own.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 3);
    // Were the child to keep its copy of to_child[1], its read would not come to an end when the
    // parent closes the other one.
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]})
      if (fd != 0 && fd != 3) ::close(fd);  // the holder must see its input end
    ::setenv("QORVEL_TEST_HOLD_FDB", db.file().c_str(), 1);
    ::execl("/proc/self/exe", "holder", "--gtest_filter=FbHeldFile.HolderProcess", "--gtest_brief=1", nullptr);
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  char word[4] = {};
  // Waits until the file is held. If the holder dies first, the pipe closes and read returns 0
  // instead of hanging, because the parent has closed its own write end.
  ASSERT_EQ(::read(from_child[0], word, 4), 4) << "the holder could not open the file";
  std::string message;
  // The message is only stored here, so that the holder is released and waited for before it is
  // judged. A connect that succeeds leaves it empty and fails the checks below.
  try {
    db.connect();
  } catch (const RuntimeError& e) {
    message = e.what();
  }
  ::close(to_child[1]);  // lets the holder end
  ::waitpid(pid, nullptr, 0);
  const std::string first = "Veritabanı dosyası başka bir program tarafından açık: " + db.file().string() + "\n";
  // substr shortens itself to a shorter message, so a mismatch fails the comparison without
  // throwing.
  EXPECT_EQ(message.substr(0, first.size()), first);
  EXPECT_NE(message.find("lock"), std::string::npos) << message;  // the engine's own text follows
}

}  // namespace
}  // namespace qorvel::db

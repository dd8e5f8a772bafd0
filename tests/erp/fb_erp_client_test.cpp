// The Firebird ERP client against a real embedded database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>

#include "db/key_gaps.h"
#include "db/number_lock.h"
#include "erp_fixture.h"
#include "invoice/evrak.h"
#include "invoice/number_warmup.h"
#include "recording_connection.h"
#include "support/hooked_connection.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/json_file.h"

namespace qorvel::erptest {
namespace {

using ::testing::ElementsAre;

// The tests share one store, so leftovers matter: the numbering tests use prefixes of their own,
// such as SH, KP or SK, and delete their rows at the end.
class FbErpClientTest : public ErpDbTest {
 protected:
  // Invoices numbered by `format` from 1 to `count` and one stock move
  // numbered `move_no`, their keys drawn from the generators, committed.
  static void seed_numbers(const char* format, int count, const std::string& move_no);
};

// Stored invoice and stock-move numbers, the template, the number it gives.
struct NumberCase {
  // Shown by SCOPED_TRACE when a case fails, since all cases run inside one test.
  const char* name;
  std::vector<std::string> fatura;
  std::vector<std::string> stokhr;
  // Supplies the prefix, the least number of digits and a floor. GR0500 over a stored GR0100 gives
  // GR0501, and GR000000081 under GR0001 is followed by GR0082, not by a nine-digit number.
  const char* tmpl;
  const char* next;
};

// Both ends are included, and a start above the end gives an empty list. The format must take
// exactly one int.
std::vector<std::string> numbered_run(const char* format, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) {
    char no[24];
    // snprintf cuts off a number longer than 23 characters instead of overrunning the buffer; the
    // longest format used here, GRE2026%09d, gives 16.
    std::snprintf(no, sizeof no, format, i);
    out.emplace_back(no);
  }
  return out;
}

// Keys come from the generators, as they would for rows the program writes, so that a later read
// can tell new rows from old ones by key. Rows keyed by hand are a different case with tests of
// their own.
void FbErpClientTest::seed_numbers(const char* format, int count, const std::string& move_no) {
  auto con = open();
  for (const auto& no : numbered_run(format, 1, count))
    con->execute("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (GEN_ID(FATURA_GEN, 1), ?)", {no});
  con->execute("INSERT INTO STOKHR (BLKODU, EVRAK_NO) VALUES (GEN_ID(STOKHR_GEN, 1), ?)", {move_no});
  con->commit();
  con->close();
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Each case stores its rows, asks for one number and deletes the rows again. The same client
// serves all cases, so what it learnt about GR in one case must not carry over once those rows are
// gone.
TEST_F(FbErpClientTest, NextInvoiceNumberIsTheHighestOfTheLiteralPrefixPlusOne) {
  const std::vector<NumberCase> cases = {
      {"longer numbers of a prefix that begins the same way",
       joined({numbered_run("GR%04d", 1, 43), numbered_run("GRE2026%09d", 1, 300)}), {}, "GR0001", "GR0044"},
      {"width grows past the template", joined({numbered_run("GR%04d", 9950, 9999), numbered_run("GR%d", 10000, 10012)}),
       {}, "GR0001", "GR10013"},
      {"the last four-digit number", numbered_run("GR%04d", 9990, 9999), {}, "GR0001", "GR10000"},
      {"more leading zeros than the template", {"GR00150", "GR0149"}, {}, "GR0001", "GR0151"},
      {"a narrower number is higher", joined({numbered_run("GR%08d", 1, 300), {"GR1000"}}), {}, "GR0001", "GR1001"},
      {"letters after the digits belong to other numbers",
       joined({numbered_run("GR1A%04d", 1, 40), {"GR0151A", "GR0100"}}), {}, "GR0001", "GR0101"},
      {"leading zeros do not make a number higher", {"GR0099", "GR100"}, {}, "GR0001", "GR0101"},
      {"significant digits decide across widths", {"GR7", "GR00080", "GR0079", "GR000000081"}, {}, "GR0001",
       "GR0082"},
      {"other texts at the top of the range",
       joined({numbered_run("GR%04dX", 1, 20), {"GR999999999999999A", "GR9999X", "GR99Z", "GR9 1", "GR0042"}}),
       {"GR99999999999999999Z", "GR0041"}, "GR0001", "GR0043"},
      {"only another prefix's numbers", numbered_run("GRE2026%09d", 1, 30), numbered_run("GRE%04d", 1, 30),
       "GR0001", "GR0002"},
      {"stock moves outgrow four digits", {"GR9999"}, {"GR10000", "GR9998"}, "GR0001", "GR10001"},
      {"stock moves hold the highest", {"MN0100"}, {"MN0200", "MN0199"}, "MN0001", "MN0201"},
      {"template above every stored number", {"GR0100"}, {}, "GR0500", "GR0501"},
      {"nothing stored", {}, {}, "EEF2026000000130", "EEF2026000000131"},
      {"[ in the prefix is itself", {"A[B0007", "AXB0099", "AB0098"}, {}, "A[B0001", "A[B0008"},
      {"_ in the prefix is itself", {"A_B0005", "AXB0099"}, {}, "A_B0001", "A_B0006"},
      {"% in the prefix is itself", {"A%B0003", "AZZB0099", "A%0099"}, {}, "A%B0001", "A%B0004"},
      {"no trailing digits", {"FATURA9"}, {}, "FATURA", "FATURA"},
      {"read over several batches", joined({numbered_run("GR%05d", 1, 5000), {"GR9"}}), {}, "GR0001", "GR5001"},
      {"one number on more rows than a batch", {"GR0004"}, joined({std::vector<std::string>(2100, "GR0005"), {"GR0006"}}),
       "GR0001", "GR0007"},
  };
  // Created once, outside the loop, on purpose: a client per case would no longer show that
  // deleted rows are forgotten.
  auto c = client();
  for (const NumberCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    {
      auto con = open();
      auto fatura = con->prepare("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (?, ?)");
      // The counter is raised before use, so the first key is 800001 and the deletes on BLKODU >
      // 800000 catch every row. Both tables draw on the same counter.
      int64_t key = 800000;
      for (const auto& no : tc.fatura) fatura->execute({++key, no});
      auto stokhr = con->prepare("INSERT INTO STOKHR (BLKODU, EVRAK_NO) VALUES (?, ?)");
      for (const auto& no : tc.stokhr) stokhr->execute({++key, no});
      // The number is asked for on another connection, which can't see these rows until they are
      // committed.
      con->commit();
    }
    auto con = open();
    EXPECT_EQ(invoice::next_fatura_no(c, *con, tc.tmpl), tc.next);
    con->close();
    exec("DELETE FROM FATURA WHERE BLKODU > 800000");
    exec("DELETE FROM STOKHR WHERE BLKODU > 800000");
  }
}

TEST_F(FbErpClientTest, RememberedNumberFollowsLaterRowsAndDeletions) {
  // Goes through exec, so each row is committed on a separate connection, as if another program
  // had written it.
  auto insert = [](const char* table, const char* column, int64_t key, const std::string& no) {
    exec(std::string("INSERT INTO ") + table + " (BLKODU, " + column + ") VALUES (?, ?)", {key, no});
  };
  for (int i = 1; i <= 50; ++i) insert("FATURA", "FATURA_NO", 800000 + i, numbered_run("GR%04d", i, i)[0]);
  // A number of another prefix with a higher key than the GR rows; it must not influence the GR
  // sequence.
  insert("FATURA", "FATURA_NO", 800060, "MN0003");
  auto c = client();
  StatementLog log;
  RecordingConnection con(open(), log);
  EXPECT_EQ(invoice::next_fatura_no(c, con, "GR0001"), "GR0051");
  // The tests count statements containing ORDER BY to tell a whole read of a prefix from a read of
  // newer rows only. A change to the client's statement texts can therefore break these counts
  // while the numbers stay right.
  const size_t prefix_reads = log.count_containing("ORDER BY");
  EXPECT_GE(prefix_reads, 2u);  // invoice numbers, stock-move numbers
  // Ends the transaction of the first read, so the next call starts one that can see the rows
  // committed below.
  con.commit();

  insert("FATURA", "FATURA_NO", 800070, "GR0051");  // written by another connection meanwhile
  insert("STOKHR", "EVRAK_NO", 800071, "GR0052");
  EXPECT_EQ(invoice::next_fatura_no(c, con, "GR0001"), "GR0053");
  const size_t reads_after = log.count_containing("ORDER BY");
  EXPECT_GT(reads_after, prefix_reads);  // stock moves had no GR number to remember
  EXPECT_EQ(invoice::next_fatura_no(c, con, "GR0001"), "GR0053");
  EXPECT_EQ(log.count_containing("ORDER BY"), reads_after);  // only the rows written since
  con.commit();

  // With both later rows gone the highest stored number is GR0050 again. A remembered number must
  // not outlive its row, so the answer goes back from GR0053 to GR0051.
  exec("DELETE FROM STOKHR WHERE EVRAK_NO = 'GR0052'");
  exec("DELETE FROM FATURA WHERE FATURA_NO = 'GR0051'");
  EXPECT_EQ(invoice::next_fatura_no(c, con, "GR0001"), "GR0051");
  con.close();
  exec("DELETE FROM FATURA WHERE BLKODU > 800000");
  exec("DELETE FROM STOKHR WHERE BLKODU > 800000");
}

TEST_F(FbErpClientTest, ClientsSharingMarksReadOnlyWhatCameSinceWithinTheirOwnDatabase) {
  auto insert = [](db::Connection& con, const char* table, const char* column, const char* gen, const std::string& no) {
    con.execute(std::string("INSERT INTO ") + table + " (BLKODU, " + column + ") VALUES (GEN_ID(" + gen + ", 1), ?)",
                {no});
  };
  seed_numbers("SH%04d", 50, "SH0010");
  auto memory = std::make_shared<db::ErpMemory>();
  StatementLog log;
  // Every call builds a new client and a new connection; what they have in common is the memory
  // and the log. The scope keeps the marks of different databases apart within one memory.
  auto next_of = [&](const std::string& scope) {
    auto c = client();
    c.share_memory(memory, scope);
    RecordingConnection con(open(), log);
    const std::string next = invoice::next_fatura_no(c, con, "SH0001");
    con.close();
    return next;
  };
  // Another workstation draws its invoice's key before the first mark is taken and commits after it.
  auto other = open();
  // The key is drawn now but the row stays uncommitted. Generators stand outside transactions, so
  // the first reader can see the generator past this key without seeing a row for it, and it has
  // to remember the key as open.
  insert(*other, "FATURA", "FATURA_NO", "FATURA_GEN", "SH0051");
  EXPECT_EQ(next_of("store"), "SH0051");
  const size_t prefix_reads = log.count_containing("ORDER BY");
  EXPECT_GE(prefix_reads, 2u);  // invoice numbers, stock-move numbers
  other->commit();
  other->close();
  // The row committed in between has a key no higher than the generator stood at the first read. A
  // plain "keys above the last one" read would miss it and hand out SH0051 twice.
  EXPECT_EQ(next_of("store"), "SH0052");
  EXPECT_EQ(log.count_containing("ORDER BY"), prefix_reads) << "a later client reads only the rows since";
  // The same marks for another database start afresh.
  EXPECT_EQ(next_of("another store"), "SH0052");
  // The unknown scope costs exactly one more whole read of each table, hence twice the first
  // count.
  EXPECT_EQ(log.count_containing("ORDER BY"), 2 * prefix_reads);
  exec("DELETE FROM FATURA WHERE FATURA_NO STARTING WITH 'SH'");
  exec("DELETE FROM STOKHR WHERE EVRAK_NO STARTING WITH 'SH'");
}

// A young store's generator stands below the band of keys that may still be
// in flight: the keys at or below zero are no gaps, so its mark stays exact
// instead of reading the whole band again at every number.
TEST(KeyGaps, KeysAtOrBelowZeroAreNeverInFlight) {
  // after is exclusive and upto inclusive; seen holds the keys that have rows. The expected result
  // lists the remaining keys above zero, or nullopt when there are more than the limit allows.
  struct Case {
    int64_t after, upto;
    std::set<int64_t> seen;
    std::optional<std::vector<int64_t>> gaps;
  };
  // In the second case the range starts at -496, but counting starts at 1: of 1 to 5, keys 2 and 3
  // have rows, leaving 1, 4 and 5. In the last, 1 to 150 are all without rows, which exceeds the
  // limit of 100.
  const Case cases[] = {
      {-497, 3, {1, 2, 3}, std::vector<int64_t>{}},
      {-497, 5, {2, 3}, std::vector<int64_t>{1, 4, 5}},
      {10, 14, {12}, std::vector<int64_t>{11, 13, 14}},
      {-50, 150, {}, std::nullopt},  // more than the most named
  };
  for (const auto& c : cases) EXPECT_EQ(db::keys_without_rows(c.after, c.upto, c.seen, 100), c.gaps) << c.after;
}

TEST_F(FbErpClientTest, MarksKeptInAFileServeTheNextStartAndADamagedOneCostsOnlyAWholeRead) {
  seed_numbers("KP%04d", 50, "KP0010");
  qorvel::testing::TempDir dir("qorvel-marks");
  const auto file = dir.path() / "Qorvel" / db::NUMBER_MARKS_FILENAME;
  StatementLog log;
  // A start of the program: a fresh memory that keeps its marks in the file.
  auto next_after_start = [&] {
    // Nothing in memory survives from one call to the next, so whatever a later start knows must
    // have come from the file.
    auto memory = std::make_shared<db::ErpMemory>();
    memory->numbers.keep_in(file);
    auto c = client();
    c.share_memory(memory, "store");
    RecordingConnection con(open(), log);
    const std::string next = invoice::next_fatura_no(c, con, "KP0001");
    con.close();
    return next;
  };
  EXPECT_EQ(next_after_start(), "KP0051");
  const size_t whole_reads = log.count_containing("ORDER BY");
  ASSERT_GE(whole_reads, 2u);  // invoice numbers, stock-move numbers
  // Stored after the first start has ended, so the second start has to combine the kept marks with
  // a read of newer rows.
  exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (GEN_ID(FATURA_GEN, 1), 'KP0051')");  // another workstation
  EXPECT_EQ(next_after_start(), "KP0052");
  EXPECT_EQ(log.count_containing("ORDER BY"), whole_reads) << "the next start follows both kept marks";

  util::Json kept = util::read_json_file(file);
  ASSERT_FALSE(kept["marks"].empty());
  // Valid JSON and a valid number, but far outside the range of a 64-bit key. The mark has to be
  // dropped, not converted, and since every mark is changed both tables are read whole again.
  for (auto& [key, mark] : kept["marks"].items()) mark["high_key"] = 1e308;  // not a key the program wrote
  util::write_json_file(file, kept);
  EXPECT_EQ(next_after_start(), "KP0052");
  EXPECT_EQ(log.count_containing("ORDER BY"), 2 * whole_reads);
  // Cut off in the middle, so it does not parse at all. The start must go on as if there were no
  // file, at the cost of a third whole read.
  util::write_file(file, "{\"marks\": {");
  EXPECT_EQ(next_after_start(), "KP0052");
  EXPECT_EQ(log.count_containing("ORDER BY"), 3 * whole_reads);
  EXPECT_EQ(next_after_start(), "KP0052");
  EXPECT_EQ(log.count_containing("ORDER BY"), 3 * whole_reads) << "the damaged file was written whole again";
  exec("DELETE FROM FATURA WHERE FATURA_NO STARTING WITH 'KP'");
  exec("DELETE FROM STOKHR WHERE EVRAK_NO STARTING WITH 'KP'");
}

TEST_F(FbErpClientTest, RowsKeyedAboveOrBelowTheMarkHideNoLaterNumber) {
  // The key is pasted in as SQL so that the server evaluates the GEN_ID expression; the number is
  // bound as a value.
  auto insert = [](const std::string& key_sql, const std::string& no) {
    exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (" + key_sql + ", ?)", {no});
  };
  // One client for the whole test, because its remembered mark is what each step below tries to
  // mislead.
  auto c = client();
  auto next = [&c] {
    auto con = open();
    const std::string n = invoice::next_fatura_no(c, *con, "SK0001");
    con->close();
    return n;
  };
  insert("GEN_ID(FATURA_GEN, 1)", "SK0001");
  EXPECT_EQ(next(), "SK0002");
  // GEN_ID with a step of 0 reads the generator without drawing from it. This row therefore lies
  // 5000 above the keys still to be drawn, and a mark moved up to it would hide SK0002 and SK0003,
  // which follow with lower keys.
  insert("GEN_ID(FATURA_GEN, 0) + 5000", "ZZ0001");  // typed in or imported with a key of its own
  EXPECT_EQ(next(), "SK0002");
  insert("GEN_ID(FATURA_GEN, 1)", "SK0002");
  EXPECT_EQ(next(), "SK0003");
  insert("GEN_ID(FATURA_GEN, 1)", "SK0003");
  EXPECT_EQ(next(), "SK0004");
  // The store put back from a copy taken before a thousand keys were drawn:
  // its generator draws keys below the remembered mark again.
  const int64_t copied = exec("SELECT GEN_ID(FATURA_GEN, 0) FROM RDB$DATABASE").rows.at(0).at(0).as_int();
  // The next row gets key copied + 1001, and the call after it lets the client see the generator
  // that high.
  exec("SET GENERATOR FATURA_GEN TO " + std::to_string(copied + 1000));
  insert("GEN_ID(FATURA_GEN, 1)", "ZZ0002");
  EXPECT_EQ(next(), "SK0004");
  exec("DELETE FROM FATURA WHERE FATURA_NO = 'ZZ0002'");
  // Set back, the generator gives SK0004 the key copied + 1, below what the client has already
  // seen. It must still be found.
  exec("SET GENERATOR FATURA_GEN TO " + std::to_string(copied));
  insert("GEN_ID(FATURA_GEN, 1)", "SK0004");
  EXPECT_EQ(next(), "SK0005");
  // A number changed in place, on a row far below the mark, passes the remembered one.
  exec("SET GENERATOR FATURA_GEN TO " + std::to_string(copied + 2000));
  EXPECT_EQ(next(), "SK0005");
  // Neither a new key nor a new row comes with this change, so reading the rows above the mark
  // can't reveal it. SK0005 is now taken by the first row, and the answer has to be SK0006.
  exec("UPDATE FATURA SET FATURA_NO = 'SK0005' WHERE FATURA_NO = 'SK0001'");
  EXPECT_EQ(next(), "SK0006");
  exec("DELETE FROM FATURA WHERE FATURA_NO STARTING WITH 'SK' OR FATURA_NO = 'ZZ0001'");
}

TEST_F(FbErpClientTest, RowsKeyedAboveTheGeneratorAreReadOnce) {
  constexpr int kHandKeyed = 300;  // another program's rows, keyed by hand above the generator
  exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (GEN_ID(FATURA_GEN, 1), 'SO0001')");
  // The loop runs on the server as one statement and gives the rows the keys from BASE + 1 to BASE
  // + 300, with BASE 10000 above the generator.
  exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE BASE BIGINT; BEGIN BASE = GEN_ID(FATURA_GEN, 0) + 10000; "
       "WHILE (I <= " + std::to_string(kHandKeyed) + ") DO BEGIN "
       "INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (:BASE + :I, 'YY' || :I); I = I + 1; END END");
  auto c = client();
  auto con = open();
  EXPECT_EQ(invoice::next_fatura_no(c, *con, "SO0001"), "SO0002");
  EXPECT_EQ(invoice::next_fatura_no(c, *con, "SO0001"), "SO0002");  // the hand-keyed rows read here
  // Taken after two calls, so the one reading of the hand-keyed rows that is allowed is not
  // counted.
  const int64_t before = records_read(*con, true);
  exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (GEN_ID(FATURA_GEN, 1), 'SO0002')");
  EXPECT_EQ(invoice::next_fatura_no(c, *con, "SO0001"), "SO0003");
  // The limit is 100 indexed reads. Going over the 300 hand-keyed rows again would exceed it,
  // while the one new row and the client's usual lookups leave room.
  EXPECT_LT(records_read(*con, true) - before, kHandKeyed / 3) << "the hand-keyed rows are not read again";
  con->close();
  exec("DELETE FROM FATURA WHERE FATURA_NO STARTING WITH 'SO' OR FATURA_NO STARTING WITH 'YY'");
}

// Pages this attachment has fetched so far.
int64_t pages_fetched(db::Connection& con) {
  // A new transaction is needed for current counters; as with records_read, the caller's open work
  // is committed.
  con.commit();
  return con.execute("SELECT i.MON$PAGE_FETCHES FROM MON$ATTACHMENTS a JOIN MON$IO_STATS i "
                     "ON i.MON$STAT_ID = a.MON$STAT_ID WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION")
      .rows.at(0).at(0).as_int();
}

TEST_F(FbErpClientTest, TheInvoicesOfANumberAreFoundThroughItsIndexWhateverTheHistory) {
  constexpr int kHistory = 40000;
  exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kHistory) +
       ") DO BEGIN INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (GEN_ID(FATURA_GEN, 1), 'HX' || :I); "
       "I = I + 1; END END");
  // Two rows now share HX7, while HX70 or HX700 merely begin the same way; the expected count of
  // two shows that the whole number is compared.
  exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (GEN_ID(FATURA_GEN, 1), 'HX7')");  // a second HX7
  auto c = client();
  auto con = open();
  db::invoices_numbered(c, *con, "HX1");  // the table's description is read once per attachment
  const int64_t start = pages_fetched(*con);
  // Two measurements in a row, with nothing between them, give the price of measuring; it is
  // subtracted below so that the limit applies to the lookup alone.
  const int64_t before = pages_fetched(*con);
  const int64_t looking = before - start;  // what asking costs by itself
  const std::vector<int64_t> keys = db::invoices_numbered(c, *con, "HX7");
  const int64_t fetched = pages_fetched(*con) - before - looking;
  ASSERT_EQ(keys.size(), 2u);
  // The row from the loop drew its key before the added one. Callers get the keys in ascending
  // order, even though the lookup goes by number.
  EXPECT_LT(keys[0], keys[1]);
  // Asked for in key order, the engine walks the whole primary key: about 35 pages here, not 6.
  EXPECT_LT(fetched, 15) << "pages fetched for two invoices among " << kHistory;
  con->close();
  exec("DELETE FROM FATURA WHERE FATURA_NO STARTING WITH 'HX'");
}

TEST_F(FbErpClientTest, NumbersWarmedInTheBackgroundLeaveTheFirstCommandOnlyTheRowsSince) {
  // The stock move is the highest number here, so SW0032 comes out only if the warm-up has covered
  // STOKHR as well as FATURA.
  seed_numbers("SW%04d", 30, "SW0031");
  auto memory = std::make_shared<db::ErpMemory>();
  auto sharing = [&memory] {
    auto c = std::make_unique<db::FirebirdErpClient>(client());
    c->share_memory(memory, "store");
    return c;
  };
  {
    // The blank templates must neither fail the warm-up nor keep it from completing.
    invoice::NumberWarmup warm(sharing, {"SW0001", "", "  "});
    warm.wait();
    EXPECT_TRUE(warm.completed());
  }
  StatementLog log;
  auto c = sharing();
  RecordingConnection con(open(), log);
  EXPECT_EQ(invoice::next_fatura_no(*c, con, "SW0001"), "SW0032");
  EXPECT_EQ(log.count_containing("ORDER BY"), 0u) << "no number read whole again";
  con.close();
  // A start that already remembers every template (kept from an earlier one) has nothing to warm.
  int connections = 0;
  // Counts in the connection factory, so even a connection that is opened and left unused would
  // show.
  auto counting = [&] {
    auto counted = std::make_unique<db::FirebirdErpClient>([&] {
      ++connections;
      return open();
    });
    counted->share_memory(memory, "store");
    return counted;
  };
  {
    invoice::NumberWarmup warm(counting, {"SW0001", ""});
    // Checked without wait(): with every template already remembered, the warm-up has to be
    // finished as soon as it is constructed.
    EXPECT_TRUE(warm.finished());
    EXPECT_TRUE(warm.completed());
  }
  EXPECT_EQ(connections, 0);
  {
    invoice::NumberWarmup warm(counting, {"SW0001", "YN0001"});  // a template read for the first time
    warm.wait();
  }
  // The known template adds nothing and the new one makes do with a single connection.
  EXPECT_EQ(connections, 1);
  // A store that cannot be reached leaves nothing remembered and nothing thrown.
  { invoice::NumberWarmup failing([]() -> std::unique_ptr<db::ErpClient> { throw RuntimeError("bağlantı yok"); },
                                  {"SW0001"}); }
  { invoice::NumberWarmup none([] { return std::unique_ptr<db::ErpClient>(); }, {"SW0001"}); }
  exec("DELETE FROM FATURA WHERE FATURA_NO STARTING WITH 'SW'");
  exec("DELETE FROM STOKHR WHERE EVRAK_NO STARTING WITH 'SW'");
}

TEST_F(FbErpClientTest, ClosingDuringTheWarmUpStopsTheReadAfterTheBatchInHand) {
  // At 2048 rows a batch the 12000 rows need six batches, so plenty is left to read when the first
  // one is held. LPAD keeps all numbers five digits wide.
  exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 12000) DO BEGIN "
       "INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (GEN_ID(FATURA_GEN, 1), 'SC' || LPAD(:I, 5, '0')); "
       "I = I + 1; END END");
  auto memory = std::make_shared<db::ErpMemory>();
  // The first batch is held until the window closes; every batch is logged.
  std::atomic<bool> reading{false}, closing{false};
  StatementLog batches;
  // Runs within the warm-up's read: it reports that the first batch has been reached, then blocks
  // until closing is no longer false.
  auto hold = [&] {
    reading = true;
    reading.notify_all();
    closing.wait(false);
  };
  auto holding = [&] {
    auto c = std::make_unique<db::FirebirdErpClient>([&] {
      // The hook goes by this statement text. If the client's batch size or column list changes,
      // the text must change with it, or reading is never set and the test hangs in reading.wait
      // below. The recording connection sits inside the hooked one and logs the batches.
      return std::make_unique<qorvel::testing::HookedConnection>(std::make_unique<RecordingConnection>(open(), batches),
                                                                 "SELECT FIRST 2048 FATURA_NO", hold);
    });
    c->share_memory(memory, "store");
    return c;
  };
  auto warm = std::make_unique<invoice::NumberWarmup>(holding, std::vector<std::string>{"SC00001"});
  reading.wait(false);
  EXPECT_FALSE(warm->finished());
  // Has to come before reset(): the reading thread is blocked in the hook until then, and a
  // destructor waiting for that thread would never return.
  closing = true;  // the batch in hand ends while the window closes
  closing.notify_all();
  warm.reset();
  EXPECT_EQ(batches.count_containing("ORDER BY FATURA_NO"), 1u) << "no batch read after the close";
  // Nothing half-read is remembered: the next command reads the prefix itself.
  StatementLog log;
  auto c = std::make_unique<db::FirebirdErpClient>(client());
  c->share_memory(memory, "store");
  RecordingConnection con(open(), log);
  // The right number alone could also come from a half-finished mark plus luck; the count below
  // shows that a whole read really took place.
  EXPECT_EQ(invoice::next_fatura_no(*c, con, "SC00001"), "SC12001");
  EXPECT_GT(log.count_containing("ORDER BY"), 0u);
  // The warm-up's attachment is gone: only this one remains.
  EXPECT_EQ(con.execute("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                        "AND MON$SYSTEM_FLAG = 0")
                .rows.at(0).at(0).as_int(),
            0);
  con.close();
  exec("DELETE FROM FATURA WHERE FATURA_NO STARTING WITH 'SC'");
}

TEST_F(FbErpClientTest, SequencesDrawFromGenerators) {
  auto c = client();
  auto con = open();
  int64_t a = c.next_fatura_blkodu(*con);
  int64_t b = c.next_fatura_blkodu(*con);
  // Exactly one apart, because nothing else draws from the generator between the two calls.
  EXPECT_EQ(b, a + 1);
  // Blanks around a generator name are dropped, not refused.
  EXPECT_GT(c.next_sequence(*con, " STOKHR_GEN "), 0);
}

TEST_F(FbErpClientTest, BadGeneratorNameIsRefusedBeforeAnyStatement) {
  StatementLog log;
  db::FirebirdErpClient c([&] { return std::make_unique<RecordingConnection>(open(), log); });
  auto con = c.connect();
  // Read with a step of 0 and through exec, so it neither moves the generator nor shows up in the
  // log.
  int64_t before = exec("SELECT GEN_ID(FATURA_GEN, 0) FROM RDB$DATABASE").rows[0][0].as_int();
  try {
    c.next_sequence(*con, "FATURA_GEN;");
    FAIL() << "no error";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Geçersiz generator: FATURA_GEN;");
  }
  // The second argument replaces the generator names; the first of them is the one
  // next_fatura_blkodu uses. A configured name is held to the same check as one passed in the
  // call.
  db::FirebirdErpClient bad_names([&] { return std::make_unique<RecordingConnection>(open(), log); },
                                  {"FATURA_GEN; DROP TABLE FATURA", "", "", "", ""});
  EXPECT_THROW(bad_names.next_fatura_blkodu(*con), ValueError);
  EXPECT_THROW(c.next_sequence(*con, "  "), ValueError);
  // Both clients and the connection write to this log, so an empty one means each name was
  // rejected before anything was sent. The unchanged generator below confirms it from the
  // database's side.
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(exec("SELECT GEN_ID(FATURA_GEN, 0) FROM RDB$DATABASE").rows[0][0].as_int(), before);
}

TEST_F(FbErpClientTest, LineNumbersAndTablesAndCustomers) {
  auto c = client();
  exec("INSERT INTO CARI (BLKODU, CARIKODU, TICARI_UNVANI) VALUES (7, 'C7', 'Yılmaz Ticaret')");
  auto con = open();
  // An invoice without lines gives 0, so a caller can add one to get the first line number.
  EXPECT_EQ(c.max_sira_no(*con, 4242), 0);
  con->execute("INSERT INTO FATURAHR (BLKODU, BLFTKODU, SIRA_NO) VALUES (1, 4242, 1)");
  con->execute("INSERT INTO FATURAHR (BLKODU, BLFTKODU, SIRA_NO) VALUES (2, 4242, 2)");
  EXPECT_EQ(c.max_sira_no(*con, 4242), 2);  // sees the caller's own uncommitted lines
  con->rollback();

  // Names are trimmed and matched without regard to case; a blank name is simply not a table.
  EXPECT_TRUE(c.table_exists(*con, " stok_barkod "));
  EXPECT_FALSE(c.table_exists(*con, "YOK_BOYLE"));
  EXPECT_FALSE(c.table_exists(*con, "  "));

  EXPECT_EQ(c.resolve_blcrkodu(*con, " C7 "), 7);
  EXPECT_EQ(c.resolve_blcrkodu(*con, "C8"), std::nullopt);
  auto cari = c.get_cari_full(*con, "C7");
  ASSERT_TRUE(cari);
  // Found in lower case here and in upper case below: the field lookup ignores case.
  ASSERT_NE(db::find_field(*cari, "ticari_unvani"), nullptr);
  EXPECT_EQ(db::find_field(*cari, "TICARI_UNVANI")->as_text(), "Yılmaz Ticaret");
  EXPECT_FALSE(c.get_cari_full(*con, "C8"));
}

TEST_F(FbErpClientTest, TableExistenceIsCachedForTheClientsLife) {
  auto c = client();
  auto con = open();
  EXPECT_FALSE(c.table_exists(*con, "SONRADAN"));
  exec("CREATE TABLE SONRADAN (X INTEGER)");
  // A "no" is remembered as well as a "yes", so a client that asked before the table existed keeps
  // its old answer. Code that creates tables needs a new client afterwards.
  EXPECT_FALSE(c.table_exists(*con, "SONRADAN"));
  auto fresh = client();
  auto con2 = open();
  EXPECT_TRUE(fresh.table_exists(*con2, "sonradan"));
}

TEST_F(FbErpClientTest, CashBoxesAndTheirMatch) {
  exec("INSERT INTO KASA (BLKODU, KASA_ADI, AKTIF) VALUES (1, 'MERKEZ KASA  ', 1)");
  // NULL in AKTIF counts as active: MANISA is listed, while ESKI with 0 and the box without a name
  // are not.
  exec("INSERT INTO KASA (BLKODU, KASA_ADI, AKTIF) VALUES (2, 'MANISA', NULL)");
  exec("INSERT INTO KASA (BLKODU, KASA_ADI, AKTIF) VALUES (3, 'ESKI', 0)");
  exec("INSERT INTO KASA (BLKODU, KASA_ADI, AKTIF) VALUES (4, '', 1)");
  auto c = client();
  EXPECT_THAT(c.list_kasa_adlari(), ElementsAre("MANISA", "MERKEZ KASA"));
  auto con = open();
  // A match works in both directions: "merkez" is shorter than the stored name and "MERKEZ KASA 2"
  // longer, yet both find MERKEZ KASA. An unmatched name comes back as it was given, a blank one
  // as empty.
  struct Case {
    const char* preferred;
    const char* expected;
  } cases[] = {{"merkez", "MERKEZ KASA"}, {" manisa ", "MANISA"}, {"MERKEZ KASA 2", "MERKEZ KASA"},
               {"Kasa 9", "Kasa 9"},      {"  ", ""},            {"ESKI", "ESKI"}};
  for (const Case& k : cases) EXPECT_EQ(c.resolve_kasa_adi(*con, k.preferred), k.expected) << k.preferred;
}

TEST_F(FbErpClientTest, CashBoxesWithoutActiveColumn) {
  // A store of its own, because this test needs a KASA table without AKTIF and the suite's table
  // has that column.
  qorvel::testing::FbTestDb bare(false);
  {
    auto con = bare.connect();
    con->execute("CREATE TABLE KASA (BLKODU INTEGER, KASA_ADI VARCHAR(20))");
    // Firebird makes a new table usable only once its creation is committed, so the inserts have
    // to wait for this.
    con->commit();
    con->execute("INSERT INTO KASA VALUES (1, 'Kasa B')");
    con->execute("INSERT INTO KASA VALUES (2, 'Kasa A')");
    con->commit();
  }
  db::FirebirdErpClient c([&] { return bare.connect(); });
  EXPECT_THAT(c.list_kasa_adlari(), ElementsAre("Kasa A", "Kasa B"));
}

TEST_F(FbErpClientTest, WarehousesFallBackToStockMoveNames) {
  auto c = client();
  auto con = open();
  // Both spellings must come out as one warehouse, which means trimming before duplicates are
  // removed.
  con->execute("INSERT INTO STOKHR (BLKODU, DEPO_ADI) VALUES (77001, ' Merkez ')");
  con->execute("INSERT INTO STOKHR (BLKODU, DEPO_ADI) VALUES (77002, 'Merkez')");
  // The client reads on the connection it is given; on one of its own it could not see these
  // uncommitted rows.
  EXPECT_THAT(c.list_depo_adlari(con.get()), ElementsAre("Merkez"));
  // Once DEPO supplies a name, the names from stock moves are no longer used, and the warehouse
  // with AKTIF 0 stays out.
  con->execute("INSERT INTO DEPO (BLKODU, DEPO_ADI, AKTIF) VALUES (1, 'ManisaDepo', 1)");
  con->execute("INSERT INTO DEPO (BLKODU, DEPO_ADI, AKTIF) VALUES (2, 'Kapalı', 0)");
  EXPECT_THAT(c.list_depo_adlari(con.get()), ElementsAre("ManisaDepo"));
  con->rollback();
}

TEST_F(FbErpClientTest, PrefixSearchTakesThePrefixLiterally) {
  // As a LIKE pattern, Q_ followed by anything would match all four numbers. The underscore, the
  // percent sign and the exclamation mark each have to stand for themselves.
  exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (81001, 'Q_01')");
  exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (81002, 'QA01')");
  exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (81003, 'Q%01')");
  exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (81004, 'Q!01')");
  auto c = client();
  auto only = [&](const char* prefix) {
    auto found = c.find_invoices_with_prefix(prefix);
    // Anything but a single hit gives the count in brackets, such as (4), so a failed comparison
    // shows how many rows matched.
    return found.size() == 1 ? found[0].fatura_no : "(" + std::to_string(found.size()) + ")";
  };
  EXPECT_EQ(only("Q_"), "Q_01");
  EXPECT_EQ(only("Q%"), "Q%01");
  EXPECT_EQ(only("Q!"), "Q!01");
  EXPECT_EQ(c.find_invoices_with_prefix("Q").size(), 4u);
  auto con = open();
  c.find_invoices_with_prefix(*con, "Q_");  // the table and statement known before the count
  const int64_t noise = -records_read(*con, false) + records_read(*con, false);  // the counter's own read
  const int64_t before = records_read(*con, false);
  EXPECT_EQ(c.find_invoices_with_prefix(*con, "Q_").size(), 1u);
  EXPECT_EQ(records_read(*con, false) - before, noise) << "read through the number's index";
  exec("DELETE FROM FATURA WHERE BLKODU BETWEEN 81001 AND 81004");
}

struct UndoCase {
  const char* name;
  bool with_keys;
};

// WithParamInterface adds just the parameter, since ErpDbTest already brings in the Test base
// class; TestWithParam would add a second one.
class FbErpUndoTest : public ErpDbTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(FbErpUndoTest, RemovesEveryRowOfTheInvoice) {
  auto c = client();
  // The two variants use different keys, so rows left by one can't be mistaken for those of the
  // other.
  int64_t key = GetParam().with_keys ? 5101 : 5102;
  TestInvoice inv = sample_invoice(key, "UN" + std::to_string(key), 3, true);
  write_invoice(c, inv);
  // A second complete invoice ten numbers further on, whose line keys start at 511101 or 511201;
  // it shows that the deletion takes no row too many.
  TestInvoice other = sample_invoice(key + 10, "UN" + std::to_string(key + 10), 2, true);
  write_invoice(c, other);

  // With empty key lists the client has to find the lines, moves, ledger and cash rows from the
  // invoice key alone, and the counts must be the same as with the full lists.
  db::DeleteCounts n = c.delete_invoice(key, GetParam().with_keys ? inv.keys() : db::InvoiceKeys{});
  EXPECT_EQ(n.stokhr, 3);
  EXPECT_EQ(n.faturahr, 3);
  EXPECT_EQ(n.fatura, 1);
  std::string id = std::to_string(key);
  EXPECT_EQ(count("FATURA", "BLKODU = ?", {key}), 0);
  EXPECT_EQ(count("FATURAHR", "BLFTKODU = ?", {key}), 0);
  EXPECT_EQ(count("STOKHR", "ENTEGRASYON = ?", {"FT_" + id}), 0);
  EXPECT_EQ(count("CARIHR", "ENTEGRASYON IN (?, ?)", {"FTO_" + id, "FTK_" + id}), 0);
  EXPECT_EQ(count("KASAHR", "BLKODU = ?", {inv.kasahr}), 0);
  // The other invoice is untouched.
  EXPECT_EQ(count("FATURAHR", "BLFTKODU = ?", {other.blkodu}), 2);
  EXPECT_EQ(count("CARIHR", "BLKODU IN (?, ?)", {other.carihr_borc, other.carihr_tahsilat}), 2);
  EXPECT_EQ(count("KASAHR", "BLKODU = ?", {other.kasahr}), 1);

  // Deleting an invoice that is already gone is not an error; it reports that nothing was deleted.
  EXPECT_TRUE(c.delete_invoice(key, GetParam().with_keys ? inv.keys() : db::InvoiceKeys{}).nothing_deleted());
}

INSTANTIATE_TEST_SUITE_P(KeyLists, FbErpUndoTest,
                         ::testing::Values(UndoCase{"with_keys", true}, UndoCase{"without_keys", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FbErpClientTest, FailedDeletionLeavesEverythingInPlace) {
  int64_t key = 5201;
  auto writer = client();
  write_invoice(writer, sample_invoice(key, "UN5201", 2, true));
  // A connection that fails on the header statement.
  struct FailingHeader : db::Connection {
    std::unique_ptr<db::Connection> inner;
    std::unique_ptr<db::Statement> prepare(const std::string& sql) override {
      // rfind with position 0 tests how the statement begins. The word WHERE in the text keeps
      // DELETE FROM FATURAHR from matching, so the line rows can still be deleted before the
      // failure.
      if (sql.rfind("DELETE FROM FATURA WHERE", 0) == 0) throw RuntimeError("kilitli");
      return inner->prepare(sql);
    }
    void commit() override { inner->commit(); }
    void rollback() override { inner->rollback(); }
    void close() override { inner->close(); }
  };
  db::FirebirdErpClient c([&] {
    auto f = std::make_unique<FailingHeader>();
    f->inner = open();
    return f;
  });
  EXPECT_THROW(c.delete_invoice(key), RuntimeError);
  // Whatever the call removed before the header statement has to be back, so all four dependent
  // tables' counts are those of the freshly written invoice.
  EXPECT_EQ(count("FATURAHR", "BLFTKODU = ?", {key}), 2);
  EXPECT_EQ(count("STOKHR", "ENTEGRASYON = ?", {"FT_5201"}), 2);
  // The pattern covers both ledger tags, FTO_5201 and FTK_5201.
  EXPECT_EQ(count("CARIHR", "ENTEGRASYON LIKE ?", {"FT%_5201"}), 2);
  // 52012 is the collection row's key as sample_invoice derives it, to which the cash row refers.
  EXPECT_EQ(count("KASAHR", "BLCHKODU = ?", {key * 10 + 2}), 1);
}

}  // namespace
}  // namespace qorvel::erptest

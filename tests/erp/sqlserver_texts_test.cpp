// The statements the shared ERP code builds for SQL Server, checked as texts
// (no SQL Server runs here): a client with SQL Server naming over a
// connection that records and answers nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "db/number_lock.h"
#include "db/stok_resolve.h"
#include "invoice/number_claim.h"
#include "invoice/stokhr_repair.h"
#include "util/errors.h"

namespace qorvel::erptest {
namespace {

// Logs each execution and answers with an empty result, so the code under test finds no rows and
// goes on to its fallback statements. That is how one call can leave several texts in the log.
class SilentConnection : public db::Connection {
 public:
  // A reference to the caller's list, also pointed at by each prepared statement; the list must
  // outlive both.
  std::vector<std::pair<std::string, db::Params>>& log;
  explicit SilentConnection(std::vector<std::pair<std::string, db::Params>>& l) : log(l) {}
  std::unique_ptr<db::Statement> prepare(const std::string& sql) override {
    struct St : db::Statement {
      std::vector<std::pair<std::string, db::Params>>* log;
      std::string sql;
      db::ResultSet execute(const db::Params& p) override {
        log->emplace_back(sql, p);
        return {};
      }
    };
    auto st = std::make_unique<St>();
    st->log = &log;
    st->sql = sql;
    return st;
  }
  void commit() override {}
  void rollback() override {}
  void close() override {}
};

// SQL Server naming: invoice tables in ERP9, stock moves in ERP21.
class SqlNamingClient : public db::ErpClient {
 public:
  // Filled by connections from connect() and by those the tests build over it themselves, so all
  // statements land in one list in the order they ran.
  std::vector<std::pair<std::string, db::Params>> log;
  db::ErpBackend backend() const override { return db::ErpBackend::SqlServer; }
  std::string wolvox_db() const override { return "ERP9"; }
  std::string wolvox_db_stokhr() const override { return "ERP21"; }
  std::string active_driver() const override { return "FreeTDS"; }
  // An empty database picks the default by table: STOKHR becomes [ERP21]..STOKHR, any other name
  // goes to ERP9. A database that is given wins, which is how [ERP9]..STOKHR can appear in the
  // expected texts.
  std::string table_sql(std::string_view table, std::string_view database) const override {
    std::string db(database.empty() ? (table == "STOKHR" ? "ERP21" : "ERP9") : database);
    return "[" + db + "].." + std::string(table);
  }
  // The order is the order of search: ERP21 comes first for invoice lines, ERP9 first otherwise.
  // The name lookup and the not-found message below both depend on it.
  std::vector<std::string> stok_databases(bool faturahr) const override {
    return faturahr ? std::vector<std::string>{"ERP21", "ERP9"} : std::vector<std::string>{"ERP9", "ERP21"};
  }
  std::unique_ptr<db::Connection> connect() override { return std::make_unique<SilentConnection>(log); }
  // A constant, with nothing written to the log, so taking a sequence value does not shift the
  // indexes the tests check.
  int64_t next_sequence(db::Connection&, const std::string&, const std::string&) override { return 1; }
  const db::ErpSequenceNames& sequences() const override { return names_; }
  bool table_exists(db::Connection&, std::string_view, std::string_view) override { return false; }
  db::DeleteCounts delete_invoice_rows(db::Connection&, int64_t, const db::InvoiceKeys&,
                                       const std::string&) override {
    return {};
  }

 private:
  db::ErpSequenceNames names_;
};

// The ten calls leave thirteen statements, because the warehouse list, the stock-code lookup and
// the name lookup each run two when nothing is found. The expected texts follow the order of the
// calls, so a call added or moved here changes the indexes used at the end.
TEST(SqlServerTexts, SharedStatementsUseTheSqlServerSpelling) {
  SqlNamingClient c;
  SilentConnection con(c.log);
  c.max_sira_no(con, 5);
  c.list_kasa_adlari(&con);
  c.list_depo_adlari(&con);
  c.resolve_blcrkodu(con, " C1 ");
  c.get_cari_full(con, "C1");
  db::resolve_stok_in_db(c, con, "869", false, "ERP9");
  // The name lookup reads two rows at most, enough to tell a unique name from a shared one, and
  // asks ERP21 before ERP9 because the last argument is true.
  db::resolve_stok_by_adi(c, con, "Elma", true);
  db::fetch_stok_barkodu(c, con, 4);
  db::get_stok_kalan_map(c, con, {5, 5, 0, 3});
  c.find_invoices_with_prefix(con, "G[_");
  std::vector<std::string> expected = {
      "SELECT ISNULL(MAX(SIRA_NO), 0) FROM [ERP9]..FATURAHR WHERE BLFTKODU = ?",
      "SELECT KASA_ADI FROM [ERP9]..KASA WHERE ISNULL(AKTIF, 1) = 1 ORDER BY KASA_ADI",
      "SELECT DEPO_ADI FROM [ERP9]..DEPO WHERE ISNULL(AKTIF, 1) = 1 AND DEPO_ADI IS NOT NULL AND "
      "LTRIM(RTRIM(DEPO_ADI)) <> '' ORDER BY DEPO_ADI",
      "SELECT DEPO_ADI FROM [ERP9]..STOKHR WHERE DEPO_ADI IS NOT NULL AND LTRIM(RTRIM(DEPO_ADI)) <> '' GROUP BY "
      "DEPO_ADI ORDER BY DEPO_ADI",
      "SELECT TOP 1 BLKODU FROM [ERP9]..CARI WHERE CARIKODU = ?",
      "SELECT TOP 1 * FROM [ERP9]..CARI WHERE CARIKODU = ?",
      "SELECT TOP 1 STOKKODU, BLKODU, STOK_ADI, BARKODU FROM [ERP9]..STOK WHERE STOKKODU = ?",
      "SELECT TOP 1 STOKKODU, BLKODU, STOK_ADI, BARKODU FROM [ERP9]..STOK WHERE STOKKODU LIKE ' %' AND "
      "LTRIM(RTRIM(STOKKODU)) = ?",
      "SELECT TOP 2 STOKKODU, BLKODU, STOK_ADI, BARKODU FROM [ERP21]..STOK WHERE LTRIM(RTRIM(STOK_ADI)) = ?",
      "SELECT TOP 2 STOKKODU, BLKODU, STOK_ADI, BARKODU FROM [ERP9]..STOK WHERE LTRIM(RTRIM(STOK_ADI)) = ?",
      "SELECT TOP 1 BARKODU FROM [ERP9]..STOK WHERE BLKODU = ?",
      "SELECT s.BLKODU, ISNULL(SUM(sh.KPB_GMIK), 0) - ISNULL(SUM(sh.KPB_CMIK), 0) AS KALAN_MIKTAR FROM "
      "[ERP9]..STOK s LEFT JOIN [ERP9]..STOKHR sh ON sh.BLSTKODU = s.BLKODU AND ISNULL(sh.SILINDI, 0) = 0 "
      "WHERE s.BLKODU IN (?, ?) GROUP BY s.BLKODU",
      "SELECT BLKODU, FATURA_NO FROM [ERP9]..FATURA WHERE FATURA_NO LIKE ? ESCAPE '!'",
  };
  // Must hold before the loop and the fixed indexes below read the log.
  ASSERT_EQ(c.log.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(c.log[i].first, expected[i]) << i;
  // Entry 4 is the customer lookup: " C1 " was passed, and the blanks are gone from the parameter.
  EXPECT_EQ(c.log[4].second, (db::Params{"C1"}));
  // Entry 11 is the stock on hand: {5, 5, 0, 3} loses the duplicate and the zero and comes out
  // sorted, which also gives the two placeholders in its text.
  EXPECT_EQ(c.log[11].second, (db::Params{3, 5}));
  // Both [ and _ are escaped, since on SQL Server a bracket opens a character class in LIKE. The
  // last % is the one real wildcard.
  EXPECT_EQ(c.log[12].second, (db::Params{"G![!_%"}));
}

TEST(SqlServerTexts, DocumentNumbersReadOnlyTheLiteralPrefixThroughARange) {
  SqlNamingClient c;
  SilentConnection con(c.log);
  // Runs three statements for each of two tables: FATURA takes entries 0 to 2 and STOKHR entries 3
  // to 5.
  c.collect_document_numbers(con, "G[_");
  // Per table: the key mark, the keys just below it, the prefix's numbers.
  ASSERT_EQ(c.log.size(), 6u);
  EXPECT_EQ(c.log[0].first, "SELECT MAX(BLKODU) FROM [ERP9]..FATURA");
  EXPECT_EQ(c.log[1].first, "SELECT BLKODU FROM [ERP9]..FATURA WHERE BLKODU > ? AND BLKODU <= ?");
  // A batch at a time, each after the last number read.
  EXPECT_EQ(c.log[2].first, "SELECT TOP 2048 FATURA_NO FROM [ERP9]..FATURA WHERE FATURA_NO > ? AND FATURA_NO <= ? "
                            "AND FATURA_NO LIKE ? ESCAPE '!' ORDER BY FATURA_NO");
  // The bounds use the prefix as it stands, the LIKE its escaped form. G[_0002 sorts after G[_ and
  // before G[_ followed by 17 nines, so it lies in the range, while the bare prefix is shut out by
  // the > sign.
  EXPECT_EQ(c.log[2].second, (db::Params{"G[_", "G[_" + std::string(17, '9'), "G![!_%"}));
  EXPECT_NE(c.log[5].first.find("FROM [ERP21]..STOKHR WHERE EVRAK_NO > ? AND EVRAK_NO <= ? AND EVRAK_NO LIKE ? ESCAPE '!'"),
            std::string::npos);
  // Emptied so that the next call's statements start again at index 0.
  c.log.clear();
  // The first table answers nothing, so the second is asked too; both use plain equality on the
  // trimmed number, with no LIKE and no escaping.
  EXPECT_FALSE(c.document_number_stored(con, " G[_0002 "));
  ASSERT_EQ(c.log.size(), 2u);
  EXPECT_EQ(c.log[0].first, "SELECT TOP 1 BLKODU FROM [ERP9]..FATURA WHERE FATURA_NO = ?");
  EXPECT_EQ(c.log[1].first, "SELECT TOP 1 BLKODU FROM [ERP21]..STOKHR WHERE EVRAK_NO = ?");
  EXPECT_EQ(c.log[1].second, (db::Params{"G[_0002"}));
}

// The number is taken under a key-range lock on its place in the number
// index, waited for a bounded time, and read again under it.
TEST(SqlServerTexts, TheNextNumberIsLockedWhereItWouldBeStored) {
  SqlNamingClient c;
  SilentConnection con(c.log);
  // No stored number is answered, so the one passed in decides: GR0001 gives GR0002, with the
  // leading zeros kept.
  EXPECT_EQ(invoice::take_fatura_no(c, con, "GR0001", "BLKODU 7").fatura_no, "GR0002");
  // The size of the log serves as "not found". The loop has no break, so it ends on the last lock
  // statement, and the two assertions after it make both lock and lock - 1 valid indexes.
  size_t lock = c.log.size();
  for (size_t i = 0; i < c.log.size(); ++i)
    if (c.log[i].first.find("UPDLOCK") != std::string::npos) lock = i;
  ASSERT_LT(lock, c.log.size());
  ASSERT_GT(lock, 0u);
  // The time limit has to be set just before the lock: by default SQL Server waits for a lock
  // without end.
  EXPECT_EQ(c.log[lock - 1].first, "SET LOCK_TIMEOUT 5000");
  EXPECT_EQ(c.log[lock].first, "SELECT BLKODU FROM [ERP9]..FATURA WITH (UPDLOCK, HOLDLOCK) WHERE FATURA_NO = ?");
  EXPECT_EQ(c.log[lock].second, (db::Params{"GR0002"}));
  // Read before the lock, to know the number, and again under it.
  EXPECT_EQ(std::count_if(c.log.begin(), c.log.begin() + static_cast<long>(lock),
                          [](const auto& e) { return e.first.find("TOP 2048 FATURA_NO") != std::string::npos; }),
            1);
  // The search starts at the lock statement itself, which cannot match: its hint stands between
  // FATURA and WHERE.
  EXPECT_TRUE(std::any_of(c.log.begin() + static_cast<long>(lock), c.log.end(),
                          [](const auto& e) { return e.first.find("FATURA WHERE FATURA_NO = ?") != std::string::npos &&
                                                     e.first.find("UPDLOCK") == std::string::npos; }));
  c.log.clear();
  db::invoices_numbered(c, con, " GR0043 ");
  ASSERT_EQ(c.log.size(), 1u);
  // No TOP here: the call lists all invoices with that number, so a duplicate would show.
  EXPECT_EQ(c.log[0].first, "SELECT BLKODU FROM [ERP9]..FATURA WHERE FATURA_NO = ?");
  EXPECT_EQ(c.log[0].second, (db::Params{"GR0043"}));
}

// A connection whose lock statement fails with a given driver text.
class FailingLock : public SilentConnection {
 public:
  FailingLock(std::vector<std::pair<std::string, db::Params>>& l, std::string error)
      : SilentConnection(l), error_(std::move(error)) {}
  // Overrides the form that takes text and parameters together. A lock statement sent this way
  // throws before it is logged; the rest goes to the silent connection and into the log as usual.
  db::ResultSet execute(const std::string& sql, const db::Params& params) override {
    if (sql.find("UPDLOCK") != std::string::npos) throw RuntimeError(error_);
    return SilentConnection::execute(sql, params);
  }

 private:
  std::string error_;
};

TEST(SqlServerTexts, ALockTimeOutIsWaitedOutButADeadlockEndsTheInvoice) {
  SqlNamingClient c;
  FailingLock timed_out(c.log, "SQLExecute: [HYT00] [FreeTDS][SQL Server]Lock request time out period exceeded.");
  try {
    // With no time to wait, the first time-out is also the last. The error is then the claim's own
    // message, which begins with the label passed in, not the driver's text.
    invoice::take_fatura_no(c, timed_out, "GR0001", "BLKODU 7", std::chrono::milliseconds(0));
    ADD_FAILURE() << "a number was taken without its lock";
  } catch (const RuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find("BLKODU 7: fatura numarası alınamadı"), std::string::npos) << e.what();
  }
  // The server rolled the transaction back: going on would write outside it.
  FailingLock victim(c.log, "SQLExecute: [40001] [FreeTDS][SQL Server]Transaction (Process ID 55) was deadlocked");
  try {
    // A full minute is allowed, so running out of time cannot be what ends this call. The driver's
    // text has to come through instead.
    invoice::take_fatura_no(c, victim, "GR0001", "BLKODU 7", std::chrono::milliseconds(60000));
    ADD_FAILURE() << "a number was taken without its lock";
  } catch (const RuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find("deadlocked"), std::string::npos) << e.what();
  }
}

// The databases are listed in search order, ERP21 first because the flag is true. No connection is
// passed in, and the text names a barcode because that flag is set.
TEST(SqlServerTexts, NotFoundMessageNamesBothDatabases) {
  SqlNamingClient c;
  EXPECT_EQ(db::format_stok_not_found(c, "869", true, "Elma", 4),
            "Stok bulunamadı (FATURAHR)\n"
            "  Wolvox STOK tablosunda eşleşme yok.\n"
            "  Aranan BARKODU: 869\n"
            "  Bekleme stok adı: Elma\n"
            "  Ürün satır no: 4\n"
            "  Aranan veritabanları: ERP21\n"
            "                        ERP9\n"
            "  Çözüm: Wolvox'ta bu barkodu ile stok kartı tanımlayın veya beklemenin barkod/stok kodunu düzeltin.");
}

TEST(SqlServerTexts, RepairJoinsAcrossTheTwoDatabases) {
  SqlNamingClient c;
  // Takes no connection, so it opens one through connect(); its statement still reaches c.log.
  invoice::find_stokhr_qty_mismatches(c, "GR");
  ASSERT_EQ(c.log.size(), 1u);
  EXPECT_NE(c.log[0].first.find("FROM [ERP9]..FATURA f JOIN [ERP9]..FATURAHR h ON h.BLFTKODU = f.BLKODU JOIN "
                                "[ERP21]..STOKHR s ON s.BLFHKODU = h.BLKODU"),
            std::string::npos);
  // The margin keeps rounding differences out: 5 invoiced against 4.9995 moved is not a mismatch,
  // 5 against 4.99 is.
  EXPECT_NE(c.log[0].first.find("ISNULL(h.MIKTARI, 0) > ISNULL(s.KPB_CMIK, 0) + 0.001"), std::string::npos);
  // The second pattern has a literal underscore: FT_1 matches it, FTX1 does not.
  EXPECT_EQ(c.log[0].second, (db::Params{"GR%", "FT!_%"}));
}

}  // namespace
}  // namespace qorvel::erptest

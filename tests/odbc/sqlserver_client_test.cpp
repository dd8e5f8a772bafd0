// The SQL Server client's statement flow on a scripted connection: which
// statements run, with which parameters, and when it commits or rolls back.
#include <gtest/gtest.h>

#include <functional>

#include "db/sqlserver.h"
#include "scripted_connection.h"
#include "util/errors.h"

namespace qorvel::db {
namespace {

using testing::affected;
using testing::rows_of;
using testing::Script;
using testing::ScriptedConnection;
using Strings = std::vector<std::string>;

// Holds one script that every connection opened through client() shares, so statements and events
// from several calls collect in a single record. Tests change the settings and the invoice
// defaults before they call client(), which passes them to the constructor.
struct Fixture {
  std::shared_ptr<Script> script = std::make_shared<Script>();
  config::SqlSettings settings;
  config::InvoiceDefaults invoice;

  Fixture() {
    settings.server = "SRV";
    settings.database = "WOLVOX";
    settings.password = "Parola;123";
  }
  SqlServerClient client(const std::string& mode = "sube") {
    // The opener captures its own shared pointer rather than the fixture, so the script stays
    // alive as long as the client can open connections. It ignores the login, makes a new
    // connection for each call and reports the driver as "FreeTDS".
    auto s = script;
    return SqlServerClient(settings, invoice, mode, [s](const SqlLogin&) {
      return SqlConnection{std::make_unique<ScriptedConnection>(s), "FreeTDS"};
    });
  }
};

// A case-sensitive search for a fragment. The scripts use it to tell statements apart, so a
// fragment must be specific enough not to match a neighbouring statement.
bool has(const std::string& sql, const char* part) { return sql.find(part) != std::string::npos; }

TEST(SqlServerClient, UpdateOfAMissingRecordRaisesAndRollsBack) {
  Fixture f;
  // The update reports zero rows and the lookup that follows finds no key. Both answers together
  // mean that the record is missing; a zero count alone does not, as the next test shows.
  f.script->answer = [](const std::string& sql, const Params&) {
    return has(sql, "UPDATE") ? affected(0) : rows_of({});
  };
  auto c = f.client();
  try {
    c.update_bekleme_dataset(123, "DS", 5.0);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_STREQ(e.what(), "SQL UPDATE: BLKODU=123 bulunamadı (UPDATE 0 satır).");
  }
  EXPECT_EQ(f.script->sqls(), (Strings{"UPDATE dbo.[BEKLEME_LISTESI] SET DATASET = ?, TOPLAM = ? WHERE BLKODU = ?",
                                       "SELECT TOP 1 BLKODU FROM dbo.[BEKLEME_LISTESI] WHERE BLKODU = ?"}));
  // The lookup runs on the same connection before the decision. The rollback then precedes the
  // close, and no commit appears.
  EXPECT_EQ(f.script->events, (Strings{"exec", "exec", "rollback", "close"}));
}

TEST(SqlServerClient, UpdateCountsAndCommits) {
  // A reported count of 0 becomes 1, because the script lets the key lookup find the record.
  // Counts of 1 and 2 are returned as they are. All three cases end in a commit.
  for (int64_t reported : {0, 1, 2}) {
    Fixture f;
    f.script->answer = [&](const std::string& sql, const Params&) {
      return has(sql, "UPDATE") ? affected(reported) : rows_of({{Value(9)}});
    };
    // The two nullopt arguments leave their columns out of the update, and the last argument sets
    // the note.
    EXPECT_EQ(f.client().update_bekleme_dataset(9, "DS", 1.0, std::nullopt, std::nullopt, "n"),
              reported == 0 ? 1 : reported);
    EXPECT_EQ(f.script->events.back(), "close");
    EXPECT_EQ(f.script->events.at(f.script->events.size() - 2), "commit");
  }
}

TEST(SqlServerClient, RestoreRetriesWithIdentityInsert) {
  Fixture f;
  // Counts the INSERT INTO statements so that the first one fails and the second succeeds. The SET
  // IDENTITY_INSERT statements do not contain "INSERT INTO", so the counter stays untouched by
  // them.
  int inserts = 0;
  f.script->answer = [&](const std::string& sql, const Params&) -> ResultSet {
    if (has(sql, "INSERT INTO") && inserts++ == 0)
      throw RuntimeError("[23000] Cannot insert explicit value for identity column in table 'BEKLEME_LISTESI' when "
                         "IDENTITY_INSERT is set to OFF.");
    return affected(1);
  };
  f.client().insert_bekleme_full({{"BLKODU", 5}, {"CARIKODU", "C"}});
  const std::string ins = "INSERT INTO dbo.[BEKLEME_LISTESI] ([BLKODU], [CARIKODU]) VALUES (?, ?)";
  // IDENTITY_INSERT is a setting of the session, so switching it on, the repeated insert and
  // switching it off must all use one connection. The insert text is the same both times.
  EXPECT_EQ(f.script->sqls(), (Strings{ins, "SET IDENTITY_INSERT dbo.[BEKLEME_LISTESI] ON", ins,
                                       "SET IDENTITY_INSERT dbo.[BEKLEME_LISTESI] OFF"}));
  // The failed insert appears as the first "exec", because the connection records a statement
  // before asking the script for its answer. Its rollback comes before the setting is switched on.
  // The retried insert is committed first, and switching the setting off is committed separately.
  EXPECT_EQ(f.script->events,
            (Strings{"exec", "rollback", "exec", "exec", "commit", "exec", "commit", "close"}));
}

TEST(SqlServerClient, RestoreRaisesOtherErrorsAndRefusesEmptyRecords) {
  Fixture f;
  // This error carries the same 23000 code as the identity error above but another cause. One
  // executed statement afterwards proves that the code alone does not start a retry.
  f.script->answer = [](const std::string&, const Params&) -> ResultSet {
    throw RuntimeError("[23000] Violation of PRIMARY KEY constraint");
  };
  EXPECT_THROW(f.client().insert_bekleme_full({{"BLKODU", 5}}), RuntimeError);
  EXPECT_EQ(f.script->executed.size(), 1u);
  try {
    // The script throws a RuntimeError for any statement, so getting the ValueError text shows
    // that the empty record was refused before anything was sent.
    f.client().insert_bekleme_full({});
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Geri yüklenecek veri boş.");
  }
}

TEST(SqlServerClient, RecordersFallBackToThePendingList) {
  Fixture f;
  // With the main database blank, the 2023 name takes its place for the invoice table.
  f.settings.database = "";
  f.settings.wolvox_db_2023 = "WOLVOX_2023";
  f.invoice.source_app = " pos ";
  // The invoice query finds nobody, so the pending list is read next. Its five values shrink to
  // two: names are trimmed, "VELI" repeats "veli" apart from case and is dropped, and the blank
  // and null entries are skipped. The first spelling and the order of the rows are kept.
  f.script->answer = [](const std::string& sql, const Params&) {
    if (has(sql, "..FATURA")) return rows_of({});
    return rows_of({{Value(" veli ")}, {Value("Ali")}, {Value("VELI")}, {Value("  ")}, {Value()}});
  };
  EXPECT_EQ(f.client("kaydeden").list_kaydeden(), (Strings{"veli", "Ali"}));
  ASSERT_EQ(f.script->executed.size(), 2u);
  EXPECT_TRUE(f.script->executed[0].sql.find("FROM [WOLVOX_2023]..FATURA") != std::string::npos);
  // The source application is trimmed before it becomes a parameter, so " pos " is sent as "pos".
  EXPECT_EQ(f.script->executed[0].params, Params{"pos"});
  EXPECT_TRUE(has(f.script->executed[1].sql, "FROM dbo.[BEKLEME_LISTESI]"));

  Fixture g;
  g.script->answer = [](const std::string&, const Params&) { return rows_of({{Value("Ayşe")}}); };
  // An argument takes precedence over the configured source application. The invoice table has a
  // name this time, so the pending list is not consulted and a single statement runs.
  EXPECT_EQ(g.client().list_kaydeden(std::string("other")), Strings{"Ayşe"});
  EXPECT_EQ(g.script->executed.size(), 1u);
  EXPECT_EQ(g.script->executed[0].params, Params{"other"});
  g.invoice.source_app = "";
  // Clearing the record makes index 0 refer to the next call, which falls back to the default
  // source application because the configured one is blank.
  g.script->executed.clear();
  g.client().list_kaydeden();
  EXPECT_EQ(g.script->executed[0].params, Params{"whizlisatis8"});
}

TEST(SqlServerClient, BlankErpDatabaseIsRefusedBeforeAnyStatement) {
  const std::string refusal =
      "SQL Server ERP veritabanı adı boş: Ayarlar'da \"Veritabanı\" veya \"Wolvox DB (fatura)\" alanını "
      "doldurun.";
  // Spaces and a tab count as blank, just like an empty string. The first element spells out
  // std::pair because the compiler takes the type of the whole list from it.
  for (auto [database, db2023] : {std::pair{"", ""}, {"  ", ""}, {"", " \t"}}) {
    Fixture f;
    f.settings.database = database;
    f.settings.wolvox_db_2023 = db2023;
    auto c = f.client();
    // Opening a connection does not need an ERP database name. The operations below therefore fail
    // on the name and not for want of a connection.
    auto con = c.connect();
    // Each entry needs the name of an ERP database for its SQL. They run separately, so one
    // refusal cannot hide that another operation went through.
    const std::function<void()> operations[] = {
        [&] { c.table_sql("FATURA"); },
        [&] { c.table_sql("STOKHR"); },
        [&] { c.next_fatura_blkodu(*con); },
        [&] { c.next_sequence(*con, "CARIHR_GEN"); },
        [&] { c.max_sira_no(*con, 7); },
        [&] { c.get_cari_full(*con, "C001"); },
        [&] { c.delete_invoice_rows(*con, 7, {}, "GR0001"); },
    };
    for (const auto& op : operations) {
      try {
        op();
        // ADD_FAILURE records the problem and lets the loop go on to the remaining operations,
        // where FAIL would leave the test.
        ADD_FAILURE() << "not refused: [" << database << "] [" << db2023 << "]";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.what(), refusal);
      }
    }
    // The refusal must come while the SQL is being built, since nothing may reach the server with
    // an empty database name in it.
    EXPECT_TRUE(f.script->executed.empty());

    // The recorder list skips the invoice table and reads the pending list.
    f.script->answer = [](const std::string&, const Params&) { return rows_of({{Value("Ali")}}); };
    EXPECT_EQ(c.list_kaydeden(), Strings{"Ali"});
    EXPECT_EQ(f.script->sqls(), (Strings{"SELECT DISTINCT LTRIM(RTRIM(KAYDEDEN)) AS K FROM dbo.[BEKLEME_LISTESI] "
                                         "WHERE KAYDEDEN IS NOT NULL AND LTRIM(RTRIM(KAYDEDEN)) <> '' ORDER BY K"}));
  }
  // A stock-move database of its own still serves STOKHR.
  Fixture g;
  g.settings.database = "";
  // The stock-move database is looked up separately, so STOKHR resolves while FATURA is still
  // refused on the last line.
  g.settings.wolvox_db_2021 = "ERP21";
  EXPECT_EQ(g.client().table_sql("STOKHR"), "[ERP21]..STOKHR");
  EXPECT_THROW(g.client().table_sql("FATURA"), RuntimeError);
}

TEST(SqlServerClient, BranchCodesFallBackToCustomers) {
  Fixture f;
  // The pending list has no codes, so the customer table is asked second. "TRG " and "trg" become
  // one code after trimming and comparing without case, which leaves TRG and MAN.
  f.script->answer = [](const std::string& sql, const Params&) {
    if (has(sql, "..CARI")) return rows_of({{Value("TRG ")}, {Value("trg")}, {Value("MAN")}});
    return rows_of({});
  };
  EXPECT_EQ(f.client().list_sube_kodlari(), (Strings{"TRG", "MAN"}));
  EXPECT_TRUE(has(f.script->executed.at(1).sql, "FROM [WOLVOX]..CARI"));

  Fixture g;
  // Without an ERP database the customer query is skipped instead of raising the refusal, so the
  // pending list is the one statement that runs.
  g.settings.database = "";
  g.client().list_sube_kodlari();
  EXPECT_EQ(g.script->executed.size(), 1u);

  Fixture h;
  h.script->answer = [](const std::string& sql, const Params&) -> ResultSet {
    // An error in the customer query is absorbed and gives an empty list, so a database without
    // that table does not stop the caller.
    if (has(sql, "..CARI")) throw RuntimeError("Invalid object name 'CARI'");
    return rows_of({});
  };
  EXPECT_TRUE(h.client().list_sube_kodlari().empty());
}

TEST(SqlServerClient, ConnectionTestMessages) {
  Fixture f;
  f.script->answer = [](const std::string& sql, const Params&) {
    // The probe may return no rows and still count as success: what matters is that the statement
    // runs. The version comes from a query of its own.
    return has(sql, "SERVERPROPERTY") ? rows_of({{Value("16.0.1000.6")}}) : rows_of({});
  };
  auto c = f.client();
  EXPECT_EQ(c.test_connection(),
            std::make_pair(true, std::string("SQL Server bağlantısı başarılı (WOLVOX, sürücü=FreeTDS, SQL=16.0.1000.6).")));
  EXPECT_EQ(f.script->executed.at(0).sql, "SELECT TOP 1 BLKODU FROM dbo.[BEKLEME_LISTESI]");
  EXPECT_EQ(c.active_driver(), "FreeTDS");

  f.script->answer = [](const std::string& sql, const Params&) -> ResultSet {
    // The version is optional. When its query fails, the result is still a success and only the
    // "SQL=" part of the message disappears.
    if (has(sql, "SERVERPROPERTY")) throw RuntimeError("no");
    return rows_of({});
  };
  EXPECT_EQ(c.test_connection().second, "SQL Server bağlantısı başarılı (WOLVOX, sürücü=FreeTDS).");

  // Now the probe itself fails. The error comes back as false with the exception's text and is not
  // thrown to the caller.
  f.script->answer = [](const std::string&, const Params&) -> ResultSet {
    throw RuntimeError("Invalid object name");
  };
  EXPECT_EQ(c.test_connection(), std::make_pair(false, std::string("Invalid object name")));
}

TEST(SqlServerClient, ListUsesTheClientsFilter) {
  Fixture f;
  // Both the semicolon and the bar separate names. The parts are trimmed and "ALI" is dropped as a
  // repeat of "Ali", which leaves two parameters.
  f.settings.kaydeden_filter = "Ali; veli|ALI";
  f.settings.sube_kodu = "TRG";
  f.script->answer = [](const std::string&, const Params&) { return rows_of({}, {"BLKODU"}); };
  f.client("kaydeden").list_bekleme(20);
  EXPECT_EQ(f.script->executed.at(0).params, (Params{"Ali", "veli"}));
  EXPECT_TRUE(f.script->executed.at(0).sql.starts_with("SELECT TOP 20 "));
  // A mode the client does not know behaves like "sube", so the branch code becomes the parameter.
  // This is a second client on the same script, which is why its statement has index 1.
  f.client("anything").list_bekleme();
  EXPECT_EQ(f.script->executed.at(1).params, Params{"TRG"});
}

TEST(SqlServerClient, IsTheClientOfTheSqlSource) {
  config::AppConfig cfg;
  config::DbSettingsFile dbf;
  dbf.sql_enabled = true;
  dbf.sql = config::SqlSettings{};
  dbf.sql->server = "SRV";
  dbf.sql->kaydeden_filter = "Ali";
  auto client = create_bekleme_client(cfg, dbf);
  // The factory returns a client through its base type, so the cast checks which implementation
  // was chosen. The assertion that follows stops the test before a null pointer is used.
  auto* sql = dynamic_cast<SqlServerClient*>(client.get());
  ASSERT_NE(sql, nullptr);
  EXPECT_EQ(sql->filter_mode(), "kaydeden");
  EXPECT_EQ(sql->settings().server, "SRV");
}

// ---- ERP side ----

TEST(SqlServerErp, DatabasesOfTheInvoiceAndStockTables) {
  struct Case {
    std::string database, db2023, db2021;
    std::string fatura, stokhr;
    Strings stok_faturahr, stok_moves;
  };
  // The invoice database is the main one, or the 2023 name when that is blank; stock moves use the
  // 2021 name and otherwise the invoice database. In the second row "A" wins over "X", and the
  // flag decides whether "B" or "A" is searched first. Equal names are listed once. The third row
  // shows that brackets are doubled in the SQL but not in the name lists.
  const Case cases[] = {
      {"", "WOLVOX_2023", "", "[WOLVOX_2023]..FATURA", "[WOLVOX_2023]..STOKHR", {"WOLVOX_2023"}, {"WOLVOX_2023"}},
      {"A", "X", "B", "[A]..FATURA", "[B]..STOKHR", {"B", "A"}, {"A", "B"}},
      {"A]x", "", "", "[A]]x]..FATURA", "[A]]x]..STOKHR", {"A]x"}, {"A]x"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.settings.database = c.database;
    f.settings.wolvox_db_2023 = c.db2023;
    f.settings.wolvox_db_2021 = c.db2021;
    auto client = f.client();
    EXPECT_EQ(client.table_sql("FATURA"), c.fatura);
    EXPECT_EQ(client.table_sql("STOKHR"), c.stokhr);
    // An explicit database replaces the one that the table name would select.
    EXPECT_EQ(client.table_sql("STOK", "OTHER"), "[OTHER]..STOK");
    EXPECT_EQ(client.stok_databases(true), c.stok_faturahr);
    EXPECT_EQ(client.stok_databases(false), c.stok_moves);
  }
}

TEST(SqlServerErp, SequencesAndTableExistence) {
  Fixture f;
  f.settings.database = "A";
  // A blank sequence setting falls back to FATURA_GEN, while the configured name below is used and
  // has its bracket doubled.
  f.settings.sequence_fatura = "";
  f.settings.sequence_carihr = "MY]SEQ";
  f.script->answer = [](const std::string& sql, const Params&) {
    return has(sql, "NEXT VALUE") ? rows_of({{Value(77)}}) : rows_of({{Value(1)}});
  };
  auto c = f.client();
  // These methods work on a connection supplied by the caller, so the test builds one directly on
  // the script and does not open it through the client.
  ScriptedConnection con(f.script);
  EXPECT_EQ(c.next_fatura_blkodu(con), 77);
  EXPECT_EQ(c.next_carihr_blkodu(con), 77);
  EXPECT_EQ(c.next_sequence(con, "STOKHR_GEN", "B"), 77);
  EXPECT_EQ(f.script->sqls(), (Strings{"SELECT NEXT VALUE FOR [A].dbo.[FATURA_GEN]",
                                       "SELECT NEXT VALUE FOR [A].dbo.[MY]]SEQ]",
                                       "SELECT NEXT VALUE FOR [B].dbo.[STOKHR_GEN]"}));
  f.script->executed.clear();
  // Table and database names are trimmed and upper-cased before the lookup. The second call
  // therefore finds the answer of the first and sends nothing, and a blank table name is false
  // without a query. One statement for three calls proves both.
  EXPECT_TRUE(c.table_exists(con, " stok_barkod ", "a"));
  EXPECT_TRUE(c.table_exists(con, "STOK_BARKOD", "A "));
  EXPECT_FALSE(c.table_exists(con, "  ", "A"));
  ASSERT_EQ(f.script->executed.size(), 1u);
  EXPECT_EQ(f.script->executed[0].sql, "SELECT 1 FROM [A].INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ?");
  EXPECT_EQ(f.script->executed[0].params, Params{"STOK_BARKOD"});
}

TEST(SqlServerErp, SharedLookupsSpeakSqlServer) {
  Fixture f;
  f.settings.database = "A";
  f.settings.wolvox_db_2021 = "B";
  // One answer serves all five lookups: the first column can be read as a number or key and the
  // second as text.
  f.script->answer = [](const std::string&, const Params&) { return rows_of({{Value(3), Value("X")}}, {"A", "B"}); };
  auto c = f.client();
  ScriptedConnection con(f.script);
  c.max_sira_no(con, 42);
  c.resolve_blcrkodu(con, " C1 ");
  c.get_cari_full(con, "C1");
  // Passing the connection's address makes the list run on it, so the statement is recorded in
  // sequence with the others.
  c.list_kasa_adlari(&con);
  c.find_invoices_with_prefix(con, "T_1%[");
  const Strings want = {
      "SELECT ISNULL(MAX(SIRA_NO), 0) FROM [A]..FATURAHR WHERE BLFTKODU = ?",
      "SELECT TOP 1 BLKODU FROM [A]..CARI WHERE CARIKODU = ?",
      "SELECT TOP 1 * FROM [A]..CARI WHERE CARIKODU = ?",
      "SELECT KASA_ADI FROM [A]..KASA WHERE ISNULL(AKTIF, 1) = 1 ORDER BY KASA_ADI",
  };
  Strings got = f.script->sqls();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(Strings(got.begin(), got.begin() + 4), want);
  EXPECT_TRUE(got[4].starts_with("SELECT BLKODU, FATURA_NO FROM [A]..FATURA WHERE FATURA_NO LIKE ?")) << got[4];
  EXPECT_EQ(f.script->executed[1].params, Params{"C1"});
  // The prefix matches only itself: "_", "%" and "[" are escaped.
  const std::string pattern = f.script->executed[4].params.at(0).as_text();
  EXPECT_NE(pattern.find("T"), std::string::npos);
  EXPECT_EQ(pattern.back(), '%');
  // One percent sign is the escaped one from the prefix and the other is the closing wildcard. The
  // exact escape form is left open here.
  EXPECT_EQ(std::count(pattern.begin(), pattern.end(), '%'), 2);
  EXPECT_NE(pattern, "T_1%[%");
}

TEST(SqlServerErp, DeletionWithKeysGoesInChunks) {
  Fixture f;
  f.settings.database = "A";
  f.settings.wolvox_db_2021 = "B";
  f.script->answer = [](const std::string& sql, const Params& p) -> ResultSet {
    if (has(sql, "SELECT FATURA_NO")) return rows_of({{Value("TRG000007")}});
    // Reports one row per parameter, so the expected counts can be worked out from the chunks: 200
    // + 200 + 50 gives 450 stock rows.
    if (has(sql, "DELETE")) return affected(static_cast<int64_t>(p.size()));
    return rows_of({});
  };
  InvoiceKeys keys;
  for (int64_t i = 1; i <= 450; ++i) keys.stokhr.push_back(i);
  keys.faturahr = {11, 12};
  keys.carihr = {21, 22};
  keys.kasahr = {31};
  DeleteCounts n = f.client().delete_invoice(7, keys);
  EXPECT_EQ(n.stokhr, 450);
  // Two line keys were supplied but the count is 1: the lines are deleted by the invoice key, a
  // single parameter, and not by their own keys.
  EXPECT_EQ(n.faturahr, 1);
  EXPECT_EQ(n.fatura, 1);
  Strings sqls = f.script->sqls();
  // Eight statements: the number lookup, one delete each for KASAHR and CARIHR, three for STOKHR,
  // then the invoice lines and the header.
  ASSERT_EQ(sqls.size(), 8u);
  EXPECT_EQ(sqls[0], "SELECT FATURA_NO FROM [A]..FATURA WHERE BLKODU = ?");
  EXPECT_EQ(sqls[1], "DELETE FROM [A]..KASAHR WHERE BLKODU IN (?)");
  EXPECT_EQ(sqls[2], "DELETE FROM [A]..CARIHR WHERE BLKODU IN (?, ?)");
  // Stock rows live in the other database, "B", yet they are deleted on the same connection and
  // under the same single commit. The third chunk, at index 5, holds the remaining 50 keys.
  for (int i = 3; i <= 5; ++i) EXPECT_TRUE(sqls[i].starts_with("DELETE FROM [B]..STOKHR WHERE BLKODU IN (")) << sqls[i];
  EXPECT_EQ(f.script->executed[5].params.size(), 50u);
  EXPECT_EQ(sqls[6], "DELETE FROM [A]..FATURAHR WHERE BLFTKODU = ?");
  EXPECT_EQ(sqls[7], "DELETE FROM [A]..FATURA WHERE BLKODU = ?");
  EXPECT_EQ(f.script->events.back(), "close");
  EXPECT_EQ(f.script->events.at(f.script->events.size() - 2), "commit");
}

TEST(SqlServerErp, DeletionWithoutKeysFindsRowsByNumberAndMarkers) {
  Fixture f;
  f.script->answer = [](const std::string& sql, const Params&) -> ResultSet {
    if (has(sql, "SELECT FATURA_NO")) return rows_of({{Value("TRG000007")}});
    // Without supplied keys, the line keys must be read while the lines still exist, because the
    // stock rows are found through them. Reading them after the lines were deleted would leave the
    // stock rows behind.
    if (has(sql, "SELECT BLKODU FROM [WOLVOX]..FATURAHR")) return rows_of({{Value(11)}, {Value(12)}});
    return affected(1);
  };
  f.client().delete_invoice(7);
  EXPECT_EQ(f.script->sqls(),
            (Strings{"SELECT FATURA_NO FROM [WOLVOX]..FATURA WHERE BLKODU = ?",
                     "DELETE FROM [WOLVOX]..KASAHR WHERE EVRAK_NO = ?",
                     "DELETE FROM [WOLVOX]..CARIHR WHERE ENTEGRASYON IN (?, ?)",
                     "DELETE FROM [WOLVOX]..CARIHR WHERE EVRAK_NO = ? AND ENTEGRASYON LIKE ?",
                     "SELECT BLKODU FROM [WOLVOX]..FATURAHR WHERE BLFTKODU = ?",
                     "DELETE FROM [WOLVOX]..STOKHR WHERE BLFHKODU IN (?, ?)",
                     "DELETE FROM [WOLVOX]..FATURAHR WHERE BLFTKODU = ?",
                     "DELETE FROM [WOLVOX]..FATURA WHERE BLKODU = ?"}));
  EXPECT_EQ(f.script->executed[1].params, Params{"TRG000007"});
  // The markers are built from the invoice key 7, so these rows are found without the invoice
  // number.
  EXPECT_EQ(f.script->executed[2].params, (Params{"FTO_7", "FTK_7"}));
  EXPECT_EQ(f.script->executed[5].params, (Params{11, 12}));
}

TEST(SqlServerErp, DeletingAMissingInvoiceChangesNothing) {
  Fixture f;
  f.script->answer = [](const std::string& sql, const Params&) {
    // No header is found, so there is no invoice number. The deletes that rely on EVRAK_NO must
    // then be skipped, as they would have no number to match.
    return has(sql, "SELECT") ? rows_of({}) : affected(0);
  };
  DeleteCounts n = f.client().delete_invoice(99);
  EXPECT_TRUE(n.nothing_deleted());
  for (const std::string& sql : f.script->sqls()) {
    EXPECT_FALSE(has(sql, "KASAHR")) << sql;
    EXPECT_FALSE(has(sql, "EVRAK_NO")) << sql;
  }
}

TEST(SqlServerErp, AFailingHeaderDeleteRollsEverythingBack) {
  Fixture f;
  f.script->answer = [](const std::string& sql, const Params&) -> ResultSet {
    // The trailing WHERE matters: it makes the fragment fit the header table only and lets the
    // FATURAHR delete succeed first.
    if (has(sql, "DELETE FROM [WOLVOX]..FATURA WHERE")) throw RuntimeError("lock timeout");
    return has(sql, "SELECT") ? rows_of({}) : affected(1);
  };
  EXPECT_THROW(f.client().delete_invoice(7, {{1}, {2}, {3}, {4}}), RuntimeError);
  // The earlier deletes each reported a row, so a commit between them would leave half an invoice.
  // No commit and one rollback show that they share a transaction.
  EXPECT_EQ(std::count(f.script->events.begin(), f.script->events.end(), "commit"), 0);
  EXPECT_EQ(std::count(f.script->events.begin(), f.script->events.end(), "rollback"), 1);
}

}  // namespace
}  // namespace qorvel::db

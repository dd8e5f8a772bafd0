// The SQL Server statements as texts with their parameters: SQL Server itself
// cannot run here, so every text is checked whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "db/sqlserver_erp_sql.h"
#include "db/sqlserver_sql.h"

namespace qorvel::db {
namespace {

using namespace mssql;

// The columns that the list and the single-record query share, in order. The full-record query
// uses an asterisk instead.
const std::string kCols =
    "BLKODU, BEKLEME_ADI, CARIKODU, FATURA_NO, UNVANI, TOPLAM, DATASET, SUBE_KODU, KDV_DURUMU, FIS_NOTU, "
    "FAT_TARIHI, GENEL_BLOB";

TEST(SqlServerStatements, ListFilterByMode) {
  struct Case {
    BeklemeFilter filter;
    std::string where;
    Params params;
  };
  // The two modes treat an empty filter in opposite ways. With no recorder names the condition is
  // 1=0 and nothing matches, while a blank branch code adds no condition and lists every record.
  // Two names give two placeholders, and " TRG " is trimmed before it is bound.
  const Case cases[] = {
      {{"kaydeden", "TRG", {"Ali", "veli"}},
       " WHERE UPPER(LTRIM(RTRIM(ISNULL(KAYDEDEN, '')))) IN (UPPER(LTRIM(RTRIM(?))), UPPER(LTRIM(RTRIM(?))))",
       {"Ali", "veli"}},
      {{"kaydeden", "TRG", {}}, " WHERE 1=0", {}},
      {{"sube", " TRG ", {"Ali"}}, " WHERE UPPER(LTRIM(RTRIM(ISNULL(SUBE_KODU, '')))) = UPPER(LTRIM(RTRIM(?)))",
       {"TRG"}},
      {{"sube", "  ", {"Ali"}}, "", {}},
  };
  for (const Case& c : cases) {
    SqlStatement st = list_bekleme("BEKLEME_LISTESI", 500, c.filter);
    EXPECT_EQ(st.sql, "SELECT TOP 500 " + kCols + " FROM dbo.[BEKLEME_LISTESI]" + c.where + " ORDER BY BLKODU DESC");
    EXPECT_EQ(st.params, c.params) << c.where;
  }
  // A negative limit is raised to 0, since TOP does not accept a negative number.
  EXPECT_TRUE(list_bekleme("T", -5, {}).sql.starts_with("SELECT TOP 0 "));
}

TEST(SqlServerStatements, PendingRecordStatements) {
  const std::string t = "BEKLEME_LISTESI";
  const Value k(123);
  struct Case {
    SqlStatement got;
    std::string sql;
    Params params;
  };
  // In the updates, nullopt leaves a column out but an empty string is written, and the key is
  // bound last to match the WHERE clause. In the inserts, null columns such as NOTU are dropped,
  // except for the key: "blkodu" is recognised in lower case, and a missing key is appended as
  // null. The placeholders must line up with the parameters throughout.
  const Case cases[] = {
      {get_bekleme(t, 123), "SELECT " + kCols + " FROM dbo.[BEKLEME_LISTESI] WHERE BLKODU = ?", {k}},
      {exists_bekleme(t, 123), "SELECT 1 FROM dbo.[BEKLEME_LISTESI] WHERE BLKODU = ?", {k}},
      {update_fis_notu(t, 123, "not"), "UPDATE dbo.[BEKLEME_LISTESI] SET FIS_NOTU = ? WHERE BLKODU = ?",
       {"not", k}},
      {update_fatura_no(t, 123, "TRG001"), "UPDATE dbo.[BEKLEME_LISTESI] SET FATURA_NO = ? WHERE BLKODU = ?",
       {"TRG001", k}},
      {update_bekleme_dataset(t, 123, "DS", 10.5, std::nullopt, std::nullopt, std::nullopt),
       "UPDATE dbo.[BEKLEME_LISTESI] SET DATASET = ?, TOPLAM = ? WHERE BLKODU = ?",
       {"DS", 10.5, k}},
      {update_bekleme_dataset(t, 123, "DS", 10.5, std::nullopt, std::nullopt, "fis"),
       "UPDATE dbo.[BEKLEME_LISTESI] SET DATASET = ?, TOPLAM = ?, FIS_NOTU = ? WHERE BLKODU = ?",
       {"DS", 10.5, "fis", k}},
      {update_bekleme_dataset(t, 123, "", 0.0, "", "G", "F"),
       "UPDATE dbo.[BEKLEME_LISTESI] SET DATASET = ?, TOPLAM = ?, ODEME_BLOB = ?, GENEL_BLOB = ?, FIS_NOTU = ? "
       "WHERE BLKODU = ?",
       {"", 0.0, "", "G", "F", k}},
      {find_bekleme_key(t, 123), "SELECT TOP 1 BLKODU FROM dbo.[BEKLEME_LISTESI] WHERE BLKODU = ?", {k}},
      {get_bekleme_full(t, 123), "SELECT * FROM dbo.[BEKLEME_LISTESI] WHERE BLKODU = ?", {k}},
      {delete_bekleme(t, 123), "DELETE FROM dbo.[BEKLEME_LISTESI] WHERE BLKODU = ?", {k}},
      {insert_bekleme_full(t, {{"BLKODU", 7}, {"CARIKODU", "C1"}, {"NOTU", Value()}, {"TOPLAM", 2.5}}),
       "INSERT INTO dbo.[BEKLEME_LISTESI] ([BLKODU], [CARIKODU], [TOPLAM]) VALUES (?, ?, ?)",
       {7, "C1", 2.5}},
      {insert_bekleme_full(t, {{"CARIKODU", "C1"}, {"blkodu", Value()}}),
       "INSERT INTO dbo.[BEKLEME_LISTESI] ([CARIKODU], [BLKODU]) VALUES (?, ?)",
       {"C1", Value()}},
      {insert_bekleme_full(t, {{"CARIKODU", "C1"}}), "INSERT INTO dbo.[BEKLEME_LISTESI] ([CARIKODU], [BLKODU]) VALUES (?, ?)",
       {"C1", Value()}},
      {list_sube_kodlari(t),
       "SELECT DISTINCT LTRIM(RTRIM(SUBE_KODU)) AS S FROM dbo.[BEKLEME_LISTESI] WHERE SUBE_KODU IS NOT NULL AND "
       "LTRIM(RTRIM(SUBE_KODU)) <> '' ORDER BY S",
       {}},
      {list_sube_kodlari_cari("WOLVOX"),
       "SELECT DISTINCT TOP 50 LTRIM(RTRIM(SUBE_KODU)) AS S FROM [WOLVOX]..CARI WHERE SUBE_KODU IS NOT NULL AND "
       "LTRIM(RTRIM(SUBE_KODU)) <> '' ORDER BY S",
       {}},
      {list_kaydeden_fatura("WOLVOX", "whizlisatis8"),
       "SELECT LTRIM(RTRIM(KAYDEDEN)) AS K FROM [WOLVOX]..FATURA WHERE KAYDEDEN IS NOT NULL AND "
       "LTRIM(RTRIM(KAYDEDEN)) <> '' AND UPPER(LTRIM(RTRIM(ISNULL(SOURCE_APP, '')))) = UPPER(LTRIM(RTRIM(?))) "
       "GROUP BY LTRIM(RTRIM(KAYDEDEN)) ORDER BY COUNT(*) DESC, K",
       {"whizlisatis8"}},
      {list_kaydeden_bekleme(t),
       "SELECT DISTINCT LTRIM(RTRIM(KAYDEDEN)) AS K FROM dbo.[BEKLEME_LISTESI] WHERE KAYDEDEN IS NOT NULL AND "
       "LTRIM(RTRIM(KAYDEDEN)) <> '' ORDER BY K",
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.sql, c.sql);
    EXPECT_EQ(c.got.params, c.params) << c.sql;
  }
  // A claim waits 5 s for another connection's lock, then holds the row until its transaction ends.
  const ClaimStatements claim = claim_bekleme(t);
  // SQL Server reads this value in milliseconds and applies it to the session, so it has to run on
  // the claiming connection before the lock statement.
  EXPECT_EQ(claim.setup, "SET LOCK_TIMEOUT 5000");
  EXPECT_EQ(claim.lock, "SELECT BLKODU FROM dbo.[BEKLEME_LISTESI] WITH (UPDLOCK, ROWLOCK) WHERE BLKODU = ?");
  EXPECT_EQ(claim.remove, "DELETE FROM dbo.[BEKLEME_LISTESI] WHERE BLKODU = ?");
  // The two texts differ only in the last word. They belong around an insert that supplies its own
  // key, on the same connection.
  EXPECT_EQ(identity_insert(t, true), "SET IDENTITY_INSERT dbo.[BEKLEME_LISTESI] ON");
  EXPECT_EQ(identity_insert(t, false), "SET IDENTITY_INSERT dbo.[BEKLEME_LISTESI] OFF");
}

TEST(SqlServerStatements, ErpStatements) {
  const Value k(42);
  struct Case {
    SqlStatement got;
    std::string sql;
    Params params;
  };
  // next_sequence returns plain text, so its row adds an empty parameter list to fit the table. In
  // "FT%[_]42" the brackets make the underscore literal. A bare underscore matches any one
  // character, so the pattern for invoice 42 would also take "FTO_142", which belongs to invoice
  // 142.
  const Case cases[] = {
      {{next_sequence("WOLVOX", "FATURA_GEN"), {}}, "SELECT NEXT VALUE FOR [WOLVOX].dbo.[FATURA_GEN]", {}},
      {table_exists("WOLVOX", "STOK_BARKOD"), "SELECT 1 FROM [WOLVOX].INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ?",
       {"STOK_BARKOD"}},
      {invoice_number("A", 42), "SELECT FATURA_NO FROM [A]..FATURA WHERE BLKODU = ?", {k}},
      {delete_kasahr_by_number("A", "TRG7"), "DELETE FROM [A]..KASAHR WHERE EVRAK_NO = ?", {"TRG7"}},
      {delete_carihr_by_integration("A", 42), "DELETE FROM [A]..CARIHR WHERE ENTEGRASYON IN (?, ?)",
       {"FTO_42", "FTK_42"}},
      {delete_carihr_by_number("A", "TRG7", 42), "DELETE FROM [A]..CARIHR WHERE EVRAK_NO = ? AND ENTEGRASYON LIKE ?",
       {"TRG7", "FT%[_]42"}},
      {faturahr_keys("A", 42), "SELECT BLKODU FROM [A]..FATURAHR WHERE BLFTKODU = ?", {k}},
      {delete_faturahr("A", 42), "DELETE FROM [A]..FATURAHR WHERE BLFTKODU = ?", {k}},
      {delete_fatura("A", 42), "DELETE FROM [A]..FATURA WHERE BLKODU = ?", {k}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.sql, c.sql);
    EXPECT_EQ(c.got.params, c.params) << c.sql;
  }
}

TEST(SqlServerStatements, KeyListsGoInChunksOf200) {
  std::vector<int64_t> keys;
  // With keys numbered from 1, each chunk's contents can be predicted: 1 to 200, 201 to 400 and
  // 401 to 450. The checks on the values 201 and 450 show that no key is lost or repeated at a
  // boundary.
  for (int64_t i = 1; i <= 450; ++i) keys.push_back(i);
  auto chunks = in_chunks("DELETE FROM [B]..STOKHR WHERE BLKODU", keys);
  ASSERT_EQ(chunks.size(), 3u);
  std::vector<size_t> sizes;
  for (const auto& c : chunks) sizes.push_back(c.params.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{200, 200, 50}));
  EXPECT_EQ(chunks[2].sql.substr(0, 47), "DELETE FROM [B]..STOKHR WHERE BLKODU IN (?, ?, ");
  // The number of placeholders must equal the number of keys bound in that chunk, here 50.
  EXPECT_EQ(std::count(chunks[2].sql.begin(), chunks[2].sql.end(), '?'), 50);
  EXPECT_EQ(chunks[1].params.front(), Value(201));
  EXPECT_EQ(chunks[2].params.back(), Value(450));
  // No keys means no statement, because an empty "IN ()" is not valid SQL.
  EXPECT_TRUE(in_chunks("X", {}).empty());
  EXPECT_EQ(in_chunks("X", {5}).at(0).sql, "X IN (?)");
}

// The statement with every bracketed identifier emptied: what a name can
// never alter. Brackets are read as SQL Server reads them ("]]" stays inside).
std::string shape(const std::string& sql) {
  // Copies the text outside brackets and writes "[]" for each identifier. For example, "FROM
  // [a]]b] WHERE" becomes "FROM [] WHERE".
  std::string out;
  for (size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] != '[') {
      out += sql[i];
      continue;
    }
    out += "[]";
    // Starts after the opening bracket and skips characters up to the closing one. An opening
    // bracket inside a name has no special meaning and is skipped as well.
    for (++i; i < sql.size(); ++i) {
      if (sql[i] != ']') continue;
      // A doubled bracket is one character of the name, so both halves are passed over. The bounds
      // check comes first because a closing bracket may be the last character of the text.
      if (i + 1 < sql.size() && sql[i + 1] == ']') {
        ++i;
        continue;
      }
      break;
    }
  }
  return out;
}

TEST(SqlServerStatements, HostileNamesNeverChangeAStatement) {
  const std::string evil[] = {"X]; DROP TABLE [FATURA", "a]]b", "]", "T; DELETE FROM CARI --", "[x]", "N'x'"};
  using Build = std::function<std::string(const std::string&)>;
  // Each builder puts the name wherever its statement takes an identifier, some in two places: the
  // insert uses it as table and column, and next_sequence as database and sequence. A new
  // statement that takes a name should get an entry here.
  const Build builds[] = {
      [](const std::string& n) { return list_bekleme(n, 10, {"kaydeden", "", {"a"}}).sql; },
      [](const std::string& n) { return get_bekleme(n, 1).sql; },
      [](const std::string& n) { return update_bekleme_dataset(n, 1, "", 0, "", "", "").sql; },
      [](const std::string& n) { return delete_bekleme(n, 1).sql; },
      [](const std::string& n) { return claim_bekleme(n).lock; },
      [](const std::string& n) { return insert_bekleme_full(n, {{n, 1}, {"B", 2}}).sql; },
      [](const std::string& n) { return identity_insert(n, true); },
      [](const std::string& n) { return list_sube_kodlari_cari(n).sql; },
      [](const std::string& n) { return list_kaydeden_fatura(n, "x").sql; },
      [](const std::string& n) { return next_sequence(n, n); },
      [](const std::string& n) { return table_exists(n, "T").sql; },
      [](const std::string& n) { return delete_carihr_by_number(n, "x", 1).sql; },
      [](const std::string& n) { return in_chunks("DELETE FROM " + erp_table(n, "STOKHR") + " WHERE BLKODU", {1, 2})[0].sql; },
  };
  for (const Build& b : builds) {
    // The harmless name sets the expected shape. If a bracket in a name were not doubled, the
    // identifier would end early and the rest of the name would appear outside the brackets, so
    // the shapes would differ.
    std::string plain = b("PLAIN");
    for (const std::string& n : evil) EXPECT_EQ(shape(b(n)), shape(plain)) << b(n);
  }
  // Spells out one case in full: the bracket after "X" is doubled, the opening bracket stays as it
  // is, and the identifier ends just before WHERE.
  EXPECT_EQ(get_bekleme("X]; DROP TABLE [FATURA", 1).sql,
            "SELECT " + kCols + " FROM dbo.[X]]; DROP TABLE [FATURA] WHERE BLKODU = ?");
}

}  // namespace
}  // namespace qorvel::db

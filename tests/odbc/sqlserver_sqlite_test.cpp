// The SQL Server client's pending-list operations end to end on a real ODBC
// driver: SQLite with a database attached as "dbo", so the client's own
// "dbo.[table]" statements run unchanged (those without TOP or ISNULL).
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/silinenler.h"
#include "db/archive_restore.h"
#include "db/archive_values.h"
#include "db/odbc_connection.h"
#include "db/sqlserver.h"
#include "util/files.h"

namespace qorvel::db {
namespace {

namespace fs = std::filesystem;

std::string util_read(const fs::path& p) { return util::read_file(p).value_or(""); }

// SQLite ends a bracketed name at the first "]", and its ODBC driver scans
// for ";" and quotes without knowing brackets, so "]", ";" and quotes are
// covered by the statement texts; the name here carries a comment marker.
const std::string kHostile = "B -- DROP TABLE KEEP";

class SqlServerOnSqlite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(QORVEL_TEST_BINARY_DIR) / "sqlserver_sqlite";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    auto c = open();
    for (const std::string& t : {std::string("BEKLEME_LISTESI"), kHostile})
      c->execute("CREATE TABLE dbo." + bracket(t) +
                 " (BLKODU INTEGER PRIMARY KEY, BEKLEME_ADI TEXT, CARIKODU TEXT, FATURA_NO TEXT, UNVANI TEXT, "
                 "TOPLAM DOUBLE, DATASET TEXT, SUBE_KODU TEXT, KDV_DURUMU INTEGER, FIS_NOTU TEXT, FAT_TARIHI "
                 "TIMESTAMP, GENEL_BLOB TEXT, ODEME_BLOB TEXT, KAYDEDEN TEXT)");
    c->execute("CREATE TABLE dbo.[KEEP] (A INTEGER)");
    c->commit();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<Connection> open() {
    auto c = open_odbc("DRIVER={SQLite3};Database=" + (dir_ / "main.db").string() + ";", {false, 5});
    c->execute("ATTACH DATABASE '" + (dir_ / "dbo.db").string() + "' AS dbo");
    return c;
  }

  SqlServerClient client(const std::string& table) {
    config::SqlSettings s;
    s.database = "WOLVOX";
    s.bekleme_table = table;
    return SqlServerClient(s, {}, "sube", [this](const SqlLogin&) { return SqlConnection{open(), "SQLite3"}; });
  }

  fs::path dir_;
};

TEST_F(SqlServerOnSqlite, PendingRecordRoundTrip) {
  std::string dataset;
  while (dataset.size() < 300000) dataset += "BLKODU=1\r\nSTOK_ADI=Çay İçecek\x02;";
  for (const std::string& table : {std::string("BEKLEME_LISTESI"), kHostile}) {
    SCOPED_TRACE(table);
    auto c = client(table);
    BeklemeFullRecord rec = {{"BLKODU", 41},
                             {"BEKLEME_ADI", "Masa 4"},
                             {"CARIKODU", "C-1"},
                             {"TOPLAM", 1240.5},
                             {"DATASET", dataset},
                             {"SUBE_KODU", "TRG"},
                             {"KDV_DURUMU", 1},
                             {"FAT_TARIHI", DateTime{2024, 5, 1, 10, 20, 30, 0}},
                             {"ODEME_BLOB", "NAKIT=1240,5"},
                             {"KAYDEDEN", Value()}};
    c.insert_bekleme_full(rec);
    EXPECT_TRUE(c.exists_bekleme(41));
    EXPECT_FALSE(c.exists_bekleme(42));

    auto row = c.get_bekleme(41);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->bekleme_adi, "Masa 4");
    EXPECT_EQ(row->toplam, 1240.5);
    EXPECT_TRUE(row->dataset == dataset);
    EXPECT_EQ(row->kdv_durumu, 1);
    EXPECT_EQ(row->fat_tarihi, "2024-05-01 10:20:30");
    EXPECT_FALSE(row->genel_blob.has_value());
    EXPECT_FALSE(c.get_bekleme(42).has_value());

    c.update_fis_notu(41, "Fatura: TRG1");
    c.update_fatura_no(41, "TRG1");
    EXPECT_EQ(c.update_bekleme_dataset(41, "kalan", 10.0, std::nullopt, "G=1", std::nullopt), 1);
    auto full = c.get_bekleme_full(41);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(find_column(*full, "FIS_NOTU")->as_text(), "Fatura: TRG1");
    EXPECT_EQ(find_column(*full, "FATURA_NO")->as_text(), "TRG1");
    EXPECT_EQ(find_column(*full, "DATASET")->as_text(), "kalan");
    EXPECT_EQ(find_column(*full, "ODEME_BLOB")->as_text(), "NAKIT=1240,5");  // absent: untouched
    c.update_bekleme_dataset(41, "kalan", 10.0, "", std::nullopt, std::nullopt);
    EXPECT_EQ(find_column(*c.get_bekleme_full(41), "ODEME_BLOB")->as_opt_text(), "");  // empty: cleared

    // A full record goes back in as it came out.
    EXPECT_EQ(c.delete_bekleme(41), 1);
    EXPECT_EQ(c.delete_bekleme(41), 0);
    c.insert_bekleme_full(*full);
    EXPECT_EQ(c.get_bekleme_full(41), full);
    ErpClient& erp = c;  // the invoice service reads the record through the ERP interface
    EXPECT_EQ(erp.get_bekleme_full(41), full);
  }
  EXPECT_EQ(open()->execute("SELECT COUNT(*) FROM dbo.[KEEP]").rows.at(0).at(0).as_int(-1), 0);
}

TEST_F(SqlServerOnSqlite, ArchivedRecordIsRestoredByteForByte) {
  std::string dataset;
  while (dataset.size() < 2 * 1024 * 1024) dataset += "BLKODU=1\r\nSTOK_ADI=Çay İçecek\x02;";
  auto c = client("BEKLEME_LISTESI");
  c.insert_bekleme_full({{"BLKODU", 41},
                         {"CARIKODU", "C-1"},
                         {"TOPLAM", 1240.5},
                         {"DATASET", dataset},
                         {"KDV_DURUMU", 1},
                         {"FIS_NOTU", "Not: ğüş\r\nİkinci"},
                         {"FAT_TARIHI", DateTime{2024, 5, 1, 10, 20, 30, 0}},
                         {"KAYDEDEN", Value()}});
  const auto full = c.get_bekleme_full(41);
  ASSERT_TRUE(full.has_value());

  const archive::DeletedArchive archive(archive::RecordFolders{dir_ / "app", dir_ / "exe"});
  const fs::path file = archive.save_record(to_archive_row(*full));
  EXPECT_EQ(c.delete_bekleme(41), 1);
  const RestoreReport report = restore_archived(c, archive, archive.list_records());
  EXPECT_EQ(restore_message(report), "Geri yüklendi: 1");
  EXPECT_EQ(c.get_bekleme_full(41), full);
  EXPECT_FALSE(fs::exists(file));

  // Present again: a second copy is skipped and its file kept.
  const fs::path again = archive.save_record(to_archive_row(*full));
  EXPECT_EQ(restore_message(restore_archived(c, archive, archive.list_records())),
            "Geri yüklendi: 0\nZaten DB'de olan (atlandı): 1");
  EXPECT_TRUE(fs::exists(again));
  archive.delete_file(again);

  // Bytes that are not UTF-8 are kept in the file as base64 and handed back exactly.
  archive::ArchiveRow odd = to_archive_row(*full);
  for (auto& f : odd)
    if (f.name == "FIS_NOTU") f.text = std::string("Not\xFE\r\n");
  const fs::path odd_file = archive.save_record(odd);
  EXPECT_NE(util_read(odd_file).find("base64"), std::string::npos);
  const auto back = archive.read_record(odd_file);
  ASSERT_NE(archive::find_field(back, "FIS_NOTU"), nullptr);
  EXPECT_EQ(archive::find_field(back, "FIS_NOTU")->text, "Not\xFE\r\n");
  EXPECT_EQ(c.delete_bekleme(41), 1);
  EXPECT_EQ(restore_message(restore_archived(c, archive, archive.list_records())), "Geri yüklendi: 1");
  EXPECT_TRUE(c.exists_bekleme(41));
}

}  // namespace
}  // namespace qorvel::db

// The Firebird ERP client against a real embedded database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "erp_fixture.h"
#include "invoice/evrak.h"
#include "recording_connection.h"
#include "util/errors.h"

namespace qorvel::erptest {
namespace {

using ::testing::ElementsAre;

class FbErpClientTest : public ErpDbTest {};

TEST_F(FbErpClientTest, DocumentNumbersKeepTheHighestWhenHundredsMatch) {
  auto c = client();
  {
    auto con = open();
    auto st = con->prepare("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (?, ?)");
    for (int i = 1; i <= 450; ++i) {
      char no[16];
      std::snprintf(no, sizeof no, "GR%04d", i);
      st->execute({900000 + i, std::string(no)});
    }
    st->execute({900999, "GRX9999"});  // another prefix: LIKE matches it, the rule does not count it
    con->commit();
  }
  auto con = open();
  std::vector<std::string> numbers = c.collect_document_numbers(*con, "GR%");
  EXPECT_LE(numbers.size(), 400u);
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), "GR0450"), numbers.end());
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), "GRX9999"), numbers.end());
  EXPECT_EQ(invoice::next_serial_number("GR0001", c.collect_document_numbers(*con, invoice::serial_like_pattern("GR0001"))),
            "GR0451");
}

TEST_F(FbErpClientTest, SequencesDrawFromGenerators) {
  auto c = client();
  auto con = open();
  int64_t a = c.next_fatura_blkodu(*con);
  int64_t b = c.next_fatura_blkodu(*con);
  EXPECT_EQ(b, a + 1);
  EXPECT_GT(c.next_sequence(*con, " STOKHR_GEN "), 0);
}

TEST_F(FbErpClientTest, BadGeneratorNameIsRefusedBeforeAnyStatement) {
  StatementLog log;
  db::FirebirdErpClient c([&] { return std::make_unique<RecordingConnection>(open(), log); });
  auto con = c.connect();
  int64_t before = exec("SELECT GEN_ID(FATURA_GEN, 0) FROM RDB$DATABASE").rows[0][0].as_int();
  try {
    c.next_sequence(*con, "FATURA_GEN;");
    FAIL() << "no error";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Geçersiz generator: FATURA_GEN;");
  }
  db::FirebirdErpClient bad_names([&] { return std::make_unique<RecordingConnection>(open(), log); },
                                  {"FATURA_GEN; DROP TABLE FATURA", "", "", "", ""});
  EXPECT_THROW(bad_names.next_fatura_blkodu(*con), ValueError);
  EXPECT_THROW(c.next_sequence(*con, "  "), ValueError);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(exec("SELECT GEN_ID(FATURA_GEN, 0) FROM RDB$DATABASE").rows[0][0].as_int(), before);
}

TEST_F(FbErpClientTest, LineNumbersAndTablesAndCustomers) {
  auto c = client();
  exec("INSERT INTO CARI (BLKODU, CARIKODU, TICARI_UNVANI) VALUES (7, 'C7', 'Yılmaz Ticaret')");
  auto con = open();
  EXPECT_EQ(c.max_sira_no(*con, 4242), 0);
  con->execute("INSERT INTO FATURAHR (BLKODU, BLFTKODU, SIRA_NO) VALUES (1, 4242, 1)");
  con->execute("INSERT INTO FATURAHR (BLKODU, BLFTKODU, SIRA_NO) VALUES (2, 4242, 2)");
  EXPECT_EQ(c.max_sira_no(*con, 4242), 2);  // sees the caller's own uncommitted lines
  con->rollback();

  EXPECT_TRUE(c.table_exists(*con, " stok_barkod "));
  EXPECT_FALSE(c.table_exists(*con, "YOK_BOYLE"));
  EXPECT_FALSE(c.table_exists(*con, "  "));

  EXPECT_EQ(c.resolve_blcrkodu(*con, " C7 "), 7);
  EXPECT_EQ(c.resolve_blcrkodu(*con, "C8"), std::nullopt);
  auto cari = c.get_cari_full(*con, "C7");
  ASSERT_TRUE(cari);
  ASSERT_NE(db::find_field(*cari, "ticari_unvani"), nullptr);
  EXPECT_EQ(db::find_field(*cari, "TICARI_UNVANI")->as_text(), "Yılmaz Ticaret");
  EXPECT_FALSE(c.get_cari_full(*con, "C8"));
}

TEST_F(FbErpClientTest, TableExistenceIsCachedForTheClientsLife) {
  auto c = client();
  auto con = open();
  EXPECT_FALSE(c.table_exists(*con, "SONRADAN"));
  exec("CREATE TABLE SONRADAN (X INTEGER)");
  EXPECT_FALSE(c.table_exists(*con, "SONRADAN"));
  auto fresh = client();
  auto con2 = open();
  EXPECT_TRUE(fresh.table_exists(*con2, "sonradan"));
}

TEST_F(FbErpClientTest, CashBoxesAndTheirMatch) {
  exec("INSERT INTO KASA (BLKODU, KASA_ADI, AKTIF) VALUES (1, 'MERKEZ KASA  ', 1)");
  exec("INSERT INTO KASA (BLKODU, KASA_ADI, AKTIF) VALUES (2, 'MANISA', NULL)");
  exec("INSERT INTO KASA (BLKODU, KASA_ADI, AKTIF) VALUES (3, 'ESKI', 0)");
  exec("INSERT INTO KASA (BLKODU, KASA_ADI, AKTIF) VALUES (4, '', 1)");
  auto c = client();
  EXPECT_THAT(c.list_kasa_adlari(), ElementsAre("MANISA", "MERKEZ KASA"));
  auto con = open();
  struct Case {
    const char* preferred;
    const char* expected;
  } cases[] = {{"merkez", "MERKEZ KASA"}, {" manisa ", "MANISA"}, {"MERKEZ KASA 2", "MERKEZ KASA"},
               {"Kasa 9", "Kasa 9"},      {"  ", ""},            {"ESKI", "ESKI"}};
  for (const Case& k : cases) EXPECT_EQ(c.resolve_kasa_adi(*con, k.preferred), k.expected) << k.preferred;
}

TEST_F(FbErpClientTest, CashBoxesWithoutActiveColumn) {
  qorvel::testing::FbTestDb bare(false);
  {
    auto con = bare.connect();
    con->execute("CREATE TABLE KASA (BLKODU INTEGER, KASA_ADI VARCHAR(20))");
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
  con->execute("INSERT INTO STOKHR (BLKODU, DEPO_ADI) VALUES (77001, ' Merkez ')");
  con->execute("INSERT INTO STOKHR (BLKODU, DEPO_ADI) VALUES (77002, 'Merkez')");
  EXPECT_THAT(c.list_depo_adlari(con.get()), ElementsAre("Merkez"));
  con->execute("INSERT INTO DEPO (BLKODU, DEPO_ADI, AKTIF) VALUES (1, 'ManisaDepo', 1)");
  con->execute("INSERT INTO DEPO (BLKODU, DEPO_ADI, AKTIF) VALUES (2, 'Kapalı', 0)");
  EXPECT_THAT(c.list_depo_adlari(con.get()), ElementsAre("ManisaDepo"));
  con->rollback();
}

TEST_F(FbErpClientTest, PrefixSearchTakesThePrefixLiterally) {
  exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (81001, 'Q_01')");
  exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (81002, 'QA01')");
  exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (81003, 'Q%01')");
  exec("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (81004, 'Q!01')");
  auto c = client();
  auto only = [&](const char* prefix) {
    auto found = c.find_invoices_with_prefix(prefix);
    return found.size() == 1 ? found[0].fatura_no : "(" + std::to_string(found.size()) + ")";
  };
  EXPECT_EQ(only("Q_"), "Q_01");
  EXPECT_EQ(only("Q%"), "Q%01");
  EXPECT_EQ(only("Q!"), "Q!01");
  EXPECT_EQ(c.find_invoices_with_prefix("Q").size(), 4u);
}

struct UndoCase {
  const char* name;
  bool with_keys;
};

class FbErpUndoTest : public ErpDbTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(FbErpUndoTest, RemovesEveryRowOfTheInvoice) {
  auto c = client();
  int64_t key = GetParam().with_keys ? 5101 : 5102;
  TestInvoice inv = sample_invoice(key, "UN" + std::to_string(key), 3, true);
  write_invoice(c, inv);
  TestInvoice other = sample_invoice(key + 10, "UN" + std::to_string(key + 10), 2, true);
  write_invoice(c, other);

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
  EXPECT_EQ(count("FATURAHR", "BLFTKODU = ?", {key}), 2);
  EXPECT_EQ(count("STOKHR", "ENTEGRASYON = ?", {"FT_5201"}), 2);
  EXPECT_EQ(count("CARIHR", "ENTEGRASYON LIKE ?", {"FT%_5201"}), 2);
  EXPECT_EQ(count("KASAHR", "BLCHKODU = ?", {key * 10 + 2}), 1);
}

}  // namespace
}  // namespace qorvel::erptest

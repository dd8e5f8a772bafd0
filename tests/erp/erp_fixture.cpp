/*
 * Gives database tests a scratch store and fills it with whole invoices whose keys and amounts are
 * known in advance. One store lives from a suite's set-up to its teardown, and connections,
 * clients and the one-shot statement helpers all reach it through the same static pointer, so rows
 * that one test commits stay visible to the suite's later tests. sample_invoice derives an invoice
 * from one number, write_invoice stores it in one transaction, and keys() lists the same keys for
 * a deletion by key.
 */
#include "erp_fixture.h"

#include "util/numbers.h"

namespace qorvel::erptest {

// Null outside a suite, so open() and a client's connections work only between the two hooks
// below.
std::unique_ptr<qorvel::testing::FbTestDb> ErpDbTest::db_;

void ErpDbTest::SetUpTestSuite() { db_ = std::make_unique<qorvel::testing::FbTestDb>(); }
void ErpDbTest::TearDownTestSuite() { db_.reset(); }

std::unique_ptr<db::Connection> ErpDbTest::open() { return db_->connect(); }

db::FirebirdErpClient ErpDbTest::client() {
  // The lambda captures nothing because db_ is static; the pointer is looked up at each connect,
  // not when the client is made.
  return db::FirebirdErpClient([] { return db_->connect(); });
}

int64_t ErpDbTest::records_read(db::Connection& con, bool indexed) {
  // This also commits whatever the caller has open on the connection.
  con.commit();
  db::ResultSet rs = con.execute(std::string("SELECT r.") + (indexed ? "MON$RECORD_IDX_READS" : "MON$RECORD_SEQ_READS") +
                                 " FROM MON$ATTACHMENTS a JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = a.MON$STAT_ID "
                                 "WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
  return rs.rows.at(0).at(0).as_int();
}

db::ResultSet ErpDbTest::exec(const std::string& sql, const db::Params& params) {
  // A connection of its own means the statement can't see rows a test has written but not yet
  // committed elsewhere.
  auto con = open();
  db::ResultSet rs = con->execute(sql, params);
  con->commit();
  return rs;
}

int64_t ErpDbTest::count(const std::string& table, const std::string& where, const db::Params& params) {
  // Table and condition are pasted into the text, so values belong in params; the condition can't
  // be empty.
  return exec("SELECT COUNT(*) FROM " + table + " WHERE " + where, params).rows.at(0).at(0).as_int();
}

db::InvoiceKeys TestInvoice::keys() const {
  db::InvoiceKeys k;
  for (const TestLine& l : lines) {
    k.faturahr.push_back(l.key);
    k.stokhr.push_back(l.move_key);
  }
  // A zero key stands for a row that was not written, so an open invoice 12 lists 121 alone.
  for (int64_t c : {carihr_borc, carihr_tahsilat})
    if (c) k.carihr.push_back(c);
  if (kasahr) k.kasahr.push_back(kasahr);
  return k;
}

// An amount of 10 gives 8.333333; unit() divides that rounded figure, so a quantity of 3 gives
// 2.777778. The quantity must not be zero.
double TestLine::net() const { return util::round_to(kdvli / 1.2, 6); }
double TestLine::unit() const { return util::round_to(net() / miktar, 6); }

// Rows as the invoice service writes them: undiscounted lines at VAT 20,
// header totals that add the lines up, stock moves that copy their line.
void write_invoice(db::ErpClient& client, const TestInvoice& inv) {
  auto con = client.connect();
  db::TransactionGuard tx(*con);
  std::string id = std::to_string(inv.blkodu);
  double net = 0.0, miktar = 0.0;
  for (const TestLine& l : inv.lines) {
    net += l.net();
    miktar += l.miktar;
  }
  const double alt = util::round_to(net, 2);
  // VAT is the remainder, so the two parts add up to the total: three lines of 10 net 24.999999,
  // giving 25.00 and 5.00.
  const double kdv = util::round_to(inv.genel - alt, 2);
  client.insert_row(*con, {"FATURA",
                           {"BLKODU", "FATURA_NO", "CARIKODU", "TOPLAM_ALT_KPB", "TOPLAM_ARA_KPB", "TOPLAM_KDV_KPB",
                            "HESAPLANAN_KDV_KPB", "TOPLAM_GENEL_KPB", "TOPLAM_ISK_KPB", "MIKTAR1_TOPLAM",
                            "MIKTAR2_TOPLAM", "KDV_ORANI", "ISK_KUL_1", "ISK_ORAN_1", "ISK_TUTAR_1", "SILINDI"},
                           {inv.blkodu, inv.fatura_no, "C1", alt, alt, kdv, kdv, inv.genel, 0.0, miktar, miktar, 20.0,
                            0, 0.0, 0.0, 0},
                           {},
                           {}});
  int sira = 0;
  for (const TestLine& l : inv.lines) {
    client.insert_row(*con, {"FATURAHR",
                             {"BLKODU", "BLFTKODU", "BLSTKODU", "STOKKODU", "MIKTARI", "MIKTARI_2", "KPB_KDVLI_TUTAR",
                              "KPB_KDV_HARICFY", "KPB_IND_FIYAT", "KPB_ARA_TUTAR", "KPB_TOPLAM_TUTAR", "KPB_IND_TUTAR",
                              "KDV_ORANI", "ISK_ORAN_1", "ISK_TUTAR_1", "SIRA_NO"},
                             {l.key, inv.blkodu, 1, l.stokkodu, l.miktar, l.miktar, l.kdvli, l.unit(), l.unit(),
                              l.net(), l.net(), l.net(), 20.0, 0.0, 0.0, ++sira},
                             {},
                             "FATURAHR satırı eklenemedi."});
    // The move refers to its line through BLFHKODU and to the invoice through the tag, such as
    // FT_5201.
    client.insert_row(*con, {"STOKHR",
                             {"BLKODU", "BLSTKODU", "EVRAK_NO", "MIKTARI", "MIKTAR_2", "KPB_CMIK", "KPB_CMIK_M",
                              "KPB_TUTARI", "KPB_CTUT", "KPB_FIYATI", "KPB_CFYT_M", "ENTEGRASYON", "SILINDI",
                              "BLFHKODU"},
                             {l.move_key, 1, inv.fatura_no, l.miktar, l.miktar, l.miktar, l.miktar, l.net(), l.net(),
                              l.unit(), l.unit(), "FT_" + id, 0, l.key},
                             {"TARIHI", "KAYIT_TARIHI"},
                             {}});
  }
  if (inv.carihr_borc)
    client.insert_row(*con, {"CARIHR", {"BLKODU", "EVRAK_NO", "ENTEGRASYON", "KPB_BTUT", "SILINDI"},
                             {inv.carihr_borc, inv.fatura_no, "FTO_" + id, inv.genel, 0}, {}, {}});
  if (inv.carihr_tahsilat)
    client.insert_row(*con, {"CARIHR", {"BLKODU", "EVRAK_NO", "ENTEGRASYON", "KPB_ATUT", "SILINDI"},
                             {inv.carihr_tahsilat, inv.fatura_no, "FTK_" + id, inv.genel, 0}, {}, {}});
  // The cash row points at the collection row, so kasahr needs carihr_tahsilat set too.
  if (inv.kasahr)
    client.insert_row(*con, {"KASAHR", {"BLKODU", "EVRAK_NO", "BLCHKODU", "KPB_GLTUT"},
                             {inv.kasahr, inv.fatura_no, inv.carihr_tahsilat, inv.genel}, {}, {}});
  tx.commit();
}

TestInvoice sample_invoice(int64_t blkodu, const std::string& fatura_no, int lines, bool kapali) {
  TestInvoice inv;
  inv.blkodu = blkodu;
  inv.fatura_no = fatura_no;
  for (int i = 1; i <= lines; ++i) {
    inv.lines.push_back({blkodu * 100 + i, blkodu * 1000 + i, "K" + std::to_string(i), double(i), 10.0});
    inv.genel += 10.0;
  }
  inv.carihr_borc = blkodu * 10 + 1;
  if (kapali) {
    inv.carihr_tahsilat = blkodu * 10 + 2;
    inv.kasahr = blkodu * 10 + 3;
  }
  return inv;
}

}  // namespace qorvel::erptest

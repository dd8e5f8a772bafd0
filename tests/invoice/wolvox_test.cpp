// The invoice service on a fresh embedded Firebird store per test.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "archive/invoice_trail.h"
#include "invoice/fatura_header.h"
#include "invoice_fixture.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

namespace qorvel::invoice::testing {
namespace {

using db::Value;

// Runs the real service against a store and reads the outcome back with plain SQL. A test builds
// pending records from the fixture's products, has them turned into an invoice, and then checks
// the returned result, the rows in the five tables and the trail on disk. Rows are found through
// the invoice key, either directly or inside the FT_, FTO_ and FTK_ markers that tie stock, debit
// and payment rows to their header. Failing calls are checked for their exact message and for
// leaving the tables empty. The last test needs no store and covers only how a backend is chosen.
class WolvoxTest : public ::testing::Test {
 protected:
  ErpEnv env;

  // One row of a table by key, as column -> value.
  std::map<std::string, Value> row(const std::string& table, const std::string& where,
                                   const db::Params& p) {
    // A fresh connection sees only what the service has committed, so an invoice left uncommitted
    // would be noticed here.
    auto con = env.connect();
    auto rs = con->execute("SELECT * FROM " + table + " WHERE " + where, p);
    con->close();
    // An ASSERT cannot be used in a function that returns a value. With no row the map comes back
    // empty, and expect_columns then fails on its first column; with several rows the first is
    // used.
    EXPECT_EQ(rs.rows.size(), 1u) << table << " " << where;
    std::map<std::string, Value> out;
    if (rs.rows.empty()) return out;
    for (size_t i = 0; i < rs.columns.size(); ++i) out[rs.columns[i]] = rs.rows[0][i];
    return out;
  }
  std::vector<db::Row> rows(const std::string& sql, const db::Params& p = {}) {
    auto con = env.connect();
    auto rs = con->execute(sql, p);
    con->close();
    return rs.rows;
  }
  void expect_nothing_written() {
    for (const char* t : {"FATURA", "FATURAHR", "STOKHR", "CARIHR", "KASAHR"})
      EXPECT_EQ(env.count(t), 0) << t;
  }
  // The folders have to be the ones the service writes its trails to, otherwise the list would be
  // empty for the wrong reason.
  std::vector<archive::InvoiceTrail> trails() {
    archive::TrailStore store({env.appdata.path() / "Qorvel", env.appdata.path() / "exe"}, env.clock);
    return store.list_trails();
  }
};

// Doubles are compared within 1e-9, everything else as text, so a whole number matches whatever
// type the column gives it. Write a wanted amount as 170.0, not 170, to get the numeric
// comparison. A missing column ends the helper at once and leaves the remaining columns unchecked.
void expect_columns(const std::map<std::string, Value>& got,
                    const std::vector<std::pair<std::string, Value>>& want) {
  for (const auto& [column, value] : want) {
    auto it = got.find(column);
    ASSERT_NE(it, got.end()) << column;
    if (value.is<double>())
      EXPECT_NEAR(it->second.as_double(), value.get<double>(), 1e-9) << column;
    else
      EXPECT_EQ(it->second.as_text(), value.as_text()) << column;
  }
}

TEST_F(WolvoxTest, ClosedAndOpenInvoicesWriteTheirRowsAndIdenticalHeaders) {
  auto service = env.service();
  auto closed = service->create_from_bekleme(bekleme(7, "C001", {elma(2), armut(), kiraz()}), "merkez", true);
  ASSERT_TRUE(closed.success) << closed.message;
  // The same products for the same account, so the payment is the only thing that sets the two
  // invoices apart.
  auto open = service->create_from_bekleme(bekleme(8, "C001", {elma(2), armut(), kiraz()}), std::nullopt, false);
  ASSERT_TRUE(open.success) << open.message;

  EXPECT_EQ(closed.lines_inserted, 3);
  EXPECT_EQ(env.count("FATURA"), 2);
  const int64_t c = *closed.fatura_blkodu, o = *open.fatura_blkodu;
  EXPECT_EQ(env.count("FATURAHR", "BLFTKODU = ?", {c}), 3);
  EXPECT_EQ(env.count("STOKHR", "ENTEGRASYON = ?", {"FT_" + std::to_string(c)}), 3);
  // A closed invoice has a debit and a payment row in the account plus one cash row; the open one
  // below has the debit alone.
  EXPECT_EQ(env.count("CARIHR", "EVRAK_NO = ?", {closed.fatura_no}), 2);
  EXPECT_EQ(env.count("KASAHR", "EVRAK_NO = ?", {closed.fatura_no}), 1);
  EXPECT_EQ(env.count("FATURAHR", "BLFTKODU = ?", {o}), 3);
  EXPECT_EQ(env.count("STOKHR", "ENTEGRASYON = ?", {"FT_" + std::to_string(o)}), 3);
  EXPECT_EQ(env.count("CARIHR", "EVRAK_NO = ?", {open.fatura_no}), 1);
  EXPECT_EQ(env.count("KASAHR", "EVRAK_NO = ?", {open.fatura_no}), 0);

  // The two headers differ only by key and number.
  auto a = row("FATURA", "BLKODU = ?", {c}), b = row("FATURA", "BLKODU = ?", {o});
  // Equal sizes matter because the lookup in b would quietly add an empty value for a column that
  // b lacks.
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [column, value] : a) {
    if (column == "BLKODU" || column == "FATURA_NO") continue;
    EXPECT_EQ(value, b[column]) << column;
  }

  // Two of the first product bring the total to 260, while the numbering test below has one of
  // each and gets 200, so one piece costs 60.
  EXPECT_EQ(closed.message, "Fatura oluşturuldu (Firebird): GR0002 — 3 satır / 1 bekleme (BLKODU=" +
                                std::to_string(c) + ", Cari=C001, Toplam=260.00) · kapalı / tahsilat (merkez).");
  EXPECT_EQ(open.message, "Fatura oluşturuldu (Firebird): GR0003 — 3 satır / 1 bekleme (BLKODU=" +
                              std::to_string(o) + ", Cari=C001, Toplam=260.00) · açık (CARIHR borç var, tahsilat yok).");
  // The user's "merkez" is matched against the ERP's boxes.
  EXPECT_EQ(row("KASAHR", "EVRAK_NO = ?", {closed.fatura_no})["KASA_ADI"], Value("MERKEZ KASA"));
}

TEST_F(WolvoxTest, LineDiscountInvoiceMatchesHandWorkedValues) {
  // 2 x 100 listed, 170 paid, VAT 20: a 15 % line discount.
  ProductSpec p{"A-100", "8690000000012", "Elma", 2, 20, 100, 170};
  auto r = env.service()->create_from_bekleme(bekleme(7, "C001", {p}), std::nullopt, true);
  ASSERT_TRUE(r.success) << r.message;
  const int64_t key = *r.fatura_blkodu;
  // Header amounts are rounded to two decimals. The discount appears as an amount in ISK_TUTAR_1
  // and as a percentage in TOPLAM_ISK_YUZDESI, while the header's ISK_ORAN_1 stays 0.
  expect_columns(row("FATURA", "BLKODU = ?", {key}), {
      {"FATURA_NO", "GR0002"}, {"BLCRKODU", 55}, {"CARIKODU", "C001"}, {"TICARI_UNVANI", "Ayşe Gıda Ltd"},
      {"ADRESI", "Çarşı Cd. 1"}, {"ULKESI", "TÜRKİYE"}, {"DOVIZ_BIRIMI", "TL"}, {"ACIKLAMA", "Elma"},
      {"KDV_DURUMU", 1}, {"KDV_ORANI", 20.0}, {"SUBE_KODU", "TRG"}, {"ISK_KUL_1", 1},
      {"ISK_ORAN_1", 0.0}, {"ISK_TUTAR_1", 25.0}, {"TOPLAM_ALT_KPB", 166.67}, {"TOPLAM_ISK_KPB", 25.0},
      {"TOPLAM_ARA_KPB", 141.67}, {"TOPLAM_KDV_KPB", 28.33}, {"HESAPLANAN_KDV_KPB", 28.33},
      {"TOPLAM_GENEL_KPB", 170.0}, {"MIKTAR1_TOPLAM", 2.0}, {"TOPLAM_ISK_YUZDESI", 15.0},
      {"KAYDEDEN", "kasiyer"}, {"SOURCE_APP", "whizlisatis8"}, {"BLSAYACKODU", 22},
      {"TARIHI", "2026-05-26 14:35:20"}, {"VADESI", "2026-05-26 00:00:00"},
  });
  // Line amounts keep six decimals and must come from unrounded figures: 200 / 1.2 gives
  // 166.666667, whereas twice the rounded unit price 83.333333 would give 166.666666 and fail the
  // 1e-9 comparison. Unlike the header, the line carries the 15 % in ISK_ORAN_1.
  expect_columns(row("FATURAHR", "BLFTKODU = ?", {key}), {
      {"BLSTKODU", 1}, {"STOKKODU", "A-100"}, {"STOK_ADI", "Elma"}, {"BIRIMI", "ADET"},
      {"MIKTARI", 2.0}, {"KPB_FIYATI", 100.0}, {"KPB_FIYATI_2", 100.0}, {"KPB_KDV_HARICFY", 70.833333},
      {"KPB_IND_FIYAT", 83.333333}, {"KPB_ARA_TUTAR", 166.666667}, {"KPB_TOPLAM_TUTAR", 166.666667},
      {"KPB_IND_TUTAR", 141.666667}, {"KPB_KDVLI_TUTAR", 170.0}, {"ISK_ORAN_1", 15.0},
      {"ISK_TUTAR_1", 25.0}, {"KDV_ORANI", 20.0}, {"DEPO_ADI", "TurguzluDepo"}, {"EKBILGI_1", "7"},
      {"EKBILGI_4", "1"}, {"BARKODU", "8690000000012"}, {"SIRA_NO", 1}, {"KDV_DURUMU", 1},
  });
  // Stock is valued at the discounted net price: 141.666667 for two pieces, 70.833333 each.
  expect_columns(row("STOKHR", "ENTEGRASYON = ?", {"FT_" + std::to_string(key)}), {
      {"BLSTKODU", 1}, {"EVRAK_NO", "GR0002"}, {"ACIKLAMA", "Elma"}, {"MIKTARI", 2.0},
      {"MIKTAR_2", 2.0}, {"KPB_CMIK", 2.0}, {"KPB_CMIK_M", 2.0}, {"KPB_TUTARI", 141.666667},
      {"KPB_CTUT", 141.666667}, {"KPB_FIYATI", 70.833333}, {"KPB_CFYT_M", 70.833333},
      {"CARIKODU", "C001"}, {"DEPO_ADI", "TurguzluDepo"}, {"SILINDI", 0}, {"MALIYETE_EKLE", 1},
      {"SUBE_KODU", "TRG"}, {"KAYDEDEN", "kasiyer"},
  });
  // The account is debited with the full amount including VAT, not with the net amount used for
  // stock.
  expect_columns(row("CARIHR", "ENTEGRASYON = ?", {"FTO_" + std::to_string(key)}), {
      {"BLCRKODU", 55}, {"EVRAK_NO", "GR0002"}, {"KPB_BTUT", 170.0}, {"DOVIZ_BIRIMI", "TL"},
      {"ISLEM_TURU", 9}, {"FATURA_DURUMU", 1}, {"SILINDI", 0}, {"ACIKLAMA", "Elma"},
  });
  auto tahsilat = row("CARIHR", "ENTEGRASYON = ?", {"FTK_" + std::to_string(key)});
  expect_columns(tahsilat, {{"KPB_ATUT", 170.0}, {"ISLEM_TURU", 3}, {"KASA_ADI", "MERKEZ KASA"}});
  // BLCHKODU ties the cash row to the payment row of the account, not to the debit row, so the key
  // is taken from the row read just before.
  expect_columns(row("KASAHR", "EVRAK_NO = ?", {"GR0002"}), {
      {"KPB_GLTUT", 170.0}, {"BLCRKODU", 55}, {"KASA_ADI", "MERKEZ KASA"},
      {"BLCHKODU", tahsilat["BLKODU"].as_int()}, {"ACIKLAMA", "Elma"},
  });
}

TEST_F(WolvoxTest, DocumentDiscountOfTheRecordIsNotTakenTwice) {
  // 60 at VAT 20 and 110 at VAT 10; the record shows a 10 % document discount.
  db::BeklemeRow r = bekleme(9, "C001", {elma(1, 60), armut(1, 110, 10)});
  // The record's own total is 170 less 10 %, which is 153. The invoice is expected to ignore both
  // this total and the percentage in the blob.
  r.toplam = 153;
  r.genel_blob = "<[ISK_1_ORAN]>10</[ISK_1_ORAN]><[TOPLAM_GENEL]>153</[TOPLAM_GENEL]>";
  auto res = env.service()->create_from_bekleme(r, std::nullopt, false);
  ASSERT_TRUE(res.success) << res.message;
  // The lines give 60 / 1.2 = 50 and 110 / 1.1 = 100 net, so 150 in all, with 10 + 10 = 20 VAT and
  // 170 as the total. With mixed rates the header still holds a single rate, here 20.
  expect_columns(row("FATURA", "BLKODU = ?", {*res.fatura_blkodu}), {
      {"ISK_KUL_1", 0}, {"ISK_ORAN_1", 0.0}, {"ISK_TUTAR_1", 0.0}, {"TOPLAM_ALT_KPB", 150.0},
      {"TOPLAM_ARA_KPB", 150.0}, {"TOPLAM_KDV_KPB", 20.0}, {"TOPLAM_GENEL_KPB", 170.0},
      {"KDV_ORANI", 20.0}, {"ACIKLAMA", "Elma , Armut"},
  });
  expect_columns(row("CARIHR", "ENTEGRASYON = ?", {"FTO_" + std::to_string(*res.fatura_blkodu)}),
                 {{"KPB_BTUT", 170.0}});
}

TEST_F(WolvoxTest, AccountDebitTakesTheCardsCurrencyUntrimmed) {
  // The header trims the card's currency; the account debit only cuts it to 4.
  struct Case {
    std::optional<std::string> card;
    std::string header, debit;
  } cases[] = {
      {" TL ", "TL", " TL "}, {"  USD", "USD", "  US"}, {"", "$", "$"}, {std::nullopt, "$", "$"},
  };
  for (const Case& c : cases) {
    auto con = env.connect();
    con->execute("UPDATE CARI SET DOVIZ_BIRIMI = ? WHERE CARIKODU = 'C001'",
                 {c.card ? Value(*c.card) : Value()});
    // The service reads the card over a connection of its own, so the change has to be committed
    // first.
    con->commit();
    con->close();
    auto res = env.service()->create_from_bekleme(bekleme(9, "C001", {elma(1, 60)}), std::nullopt, false);
    ASSERT_TRUE(res.success) << res.message;
    // The invoices of earlier cases stay in the store, so the rows are looked up by this invoice's
    // key.
    const std::string key = std::to_string(*res.fatura_blkodu);
    EXPECT_EQ(row("FATURA", "BLKODU = ?", {*res.fatura_blkodu})["DOVIZ_BIRIMI"], Value(c.header));
    EXPECT_EQ(row("CARIHR", "ENTEGRASYON = ?", {"FTO_" + key})["DOVIZ_BIRIMI"], Value(c.debit))
        << (c.card ? *c.card : "NULL");
  }
}

TEST_F(WolvoxTest, LinesAreNumberedAndLinkedAndRowsCarryTheirMarkers) {
  auto con = env.connect();
  con->execute("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (900, 'GR0143')");
  // A higher number in another series must not count: the next number follows GR0143, not XY0999.
  con->execute("INSERT INTO FATURA (BLKODU, FATURA_NO) VALUES (901, 'XY0999')");
  con->commit();
  con->close();
  auto r = env.service()->create_from_bekleme(bekleme(7, "C001", {elma(), armut(), kiraz()}), "Manisa", true);
  ASSERT_TRUE(r.success) << r.message;
  EXPECT_EQ(r.fatura_no, "GR0144");
  const int64_t key = *r.fatura_blkodu;
  const std::string k = std::to_string(key);

  // The join goes through BLFHKODU, so three result rows mean that each invoice line has exactly
  // one stock row pointing at it.
  auto lines = rows("SELECT h.SIRA_NO, h.BLKODU, s.BLFHKODU, s.BLSTKODU, h.BLSTKODU, s.EVRAK_NO "
                    "FROM FATURAHR h JOIN STOKHR s ON s.BLFHKODU = h.BLKODU WHERE h.BLFTKODU = ? "
                    "ORDER BY h.SIRA_NO", {key});
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i][0].as_int(), static_cast<int64_t>(i + 1));
    // The stock row and its invoice line must refer to the same product card.
    EXPECT_EQ(lines[i][3], lines[i][4]);
    EXPECT_EQ(lines[i][5].as_text(), "GR0144");
  }
  EXPECT_EQ(env.count("STOKHR", "ENTEGRASYON = ? AND EVRAK_NO = 'GR0144'", {"FT_" + k}), 3);
  EXPECT_EQ(env.count("CARIHR", "ENTEGRASYON = ? AND EVRAK_NO = 'GR0144'", {"FTO_" + k}), 1);
  EXPECT_EQ(env.count("CARIHR", "ENTEGRASYON = ? AND EVRAK_NO = 'GR0144'", {"FTK_" + k}), 1);
  EXPECT_EQ(env.count("KASAHR", "EVRAK_NO = 'GR0144' AND KASA_ADI = 'Manisa'"), 1);
  EXPECT_EQ(env.count("FATURA", "BLKODU = ? AND FATURA_NO = 'GR0144'", {key}), 1);

  auto t = trails();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].blftkodu, key);
  EXPECT_EQ(t[0].fatura_no, "GR0144");
  EXPECT_EQ(t[0].unvani, "Ayşe Gıda Ltd");
  EXPECT_EQ(t[0].faturahr_kodlari.size(), 3u);
  EXPECT_EQ(t[0].stokhr_kodlari.size(), 3u);
  EXPECT_EQ(t[0].carihr_kodlari.size(), 2u);
  EXPECT_EQ(t[0].kasahr_kodlari.size(), 1u);
  // The trail total is the amount including VAT, and its key lists above match the rows counted in
  // the store.
  EXPECT_DOUBLE_EQ(t[0].toplam, 200.0);
}

TEST_F(WolvoxTest, MergedInvoiceOfThreeRecords) {
  // Record 12 has a blank account code. That is accepted here because the records around it agree
  // on C001, and the whole invoice goes to that account.
  std::vector<db::BeklemeRow> records = {bekleme(11, "C001", {elma()}), bekleme(12, " ", {armut(), kiraz()}),
                                         bekleme(13, "C001", {elma(3)})};
  ProductsByBekleme given;
  // The entry replaces the record's products instead of adding to them, so record 13 gives one
  // line of kiraz and its elma disappears. Records without an entry keep their own list, which
  // makes 1 + 2 + 1 = 4 lines.
  given[13] = parser::parse_dataset(dataset_of({kiraz(2)}));  // a subset replaces record 13's list
  auto r = env.service()->create_from_beklemeler(records, std::nullopt, false, given);
  ASSERT_TRUE(r.success) << r.message;
  EXPECT_EQ(r.lines_inserted, 4);
  EXPECT_NE(r.message.find("4 satır / 3 bekleme"), std::string::npos) << r.message;
  auto lines = rows("SELECT EKBILGI_1, STOKKODU, SIRA_NO FROM FATURAHR WHERE BLFTKODU = ? ORDER BY SIRA_NO",
                    {*r.fatura_blkodu});
  ASSERT_EQ(lines.size(), 4u);
  // EKBILGI_1 holds the key of the record a line came from, and the lines follow the order in
  // which the records were given.
  const char* want[][2] = {{"11", "A-100"}, {"12", "B-200"}, {"12", "C-300"}, {"13", "C-300"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i][0].as_text(), want[i][0]);
    EXPECT_EQ(lines[i][1].as_text(), want[i][1]);
  }
  auto t = trails();
  ASSERT_EQ(t.size(), 1u);
  // The single key is that of the first record; the list beside it names every record merged.
  EXPECT_EQ(t[0].bekleme_blkodu, 11);
  EXPECT_EQ(t[0].bekleme_blkodlari, (std::vector<int64_t>{11, 12, 13}));
}

TEST_F(WolvoxTest, FailureOnTheThirdLineLeavesNothing) {
  // The product is in neither the stock table by code nor by barcode, and it is placed last so
  // that two lines have already been written when the lookup fails.
  ProductSpec unknown{"Z-999", "0000000000000", "Bilinmeyen", 1, 20, 5, 5};
  auto r = env.service()->create_from_bekleme(bekleme(7, "C001", {elma(), armut(), unknown}), std::nullopt, true);
  EXPECT_FALSE(r.success);
  // The count tells how far the insertion got, not what remains: two lines went in before the
  // failure and were rolled back with the rest.
  EXPECT_EQ(r.lines_inserted, 2);
  EXPECT_TRUE(util::starts_with(r.message, "Fatura eklenirken hata: Stok bulunamadı (FATURAHR) — Firebird STOK\n"
                                           "  Aranan BARKODU: 0000000000000\n  Stok adı: Bilinmeyen\n  RecNo: 3"))
      << r.message;
  expect_nothing_written();
  // A trail must exist only for an invoice that stands, otherwise it would point at rows that were
  // rolled back.
  EXPECT_TRUE(trails().empty());
}

TEST_F(WolvoxTest, BadInputEndsInItsMessageWithNothingWritten) {
  struct Case {
    std::vector<db::BeklemeRow> records;
    config::AppConfig settings;
    std::string message;
  };
  config::AppConfig no_template = invoice_settings();
  no_template.invoice.evrak_no_trg = "";
  no_template.invoice.evrak_no_man = " ";
  db::BeklemeRow empty = bekleme(5, "C001", {});
  // Takes away the product data altogether, so the record has no dataset at all rather than one
  // without products.
  empty.dataset.reset();
  // Messages without the prefix come from checks made on the records and settings beforehand;
  // those starting with "Fatura eklenirken hata" come from the insertion itself. In the second
  // case the codes C2, C1, C2 are reported sorted and once each, as C1, C2.
  const std::vector<Case> cases = {
      {{}, invoice_settings(), "Aktarılacak bekleme kaydı yok."},
      {{bekleme(1, "C2", {elma()}), bekleme(2, "C1", {elma()}), bekleme(3, "C2", {elma()})},
       invoice_settings(),
       "Tek fatura için tüm kayıtların aynı CARIKODU olması gerekir (bulunan: C1, C2)."},
      {{bekleme(1, "", {elma()})}, invoice_settings(),
       "Tek fatura için tüm kayıtların aynı CARIKODU olması gerekir (bulunan: boş)."},
      {{bekleme(1, "", {elma()}), bekleme(2, "C001", {elma()})}, invoice_settings(),
       "Bekleme kaydında CARIKODU tanımlı değil."},
      {{bekleme(1, "C001", {elma()}), empty}, invoice_settings(), "BLKODU 5: DATASET içinde ürün yok."},
      {{bekleme(1, "C001", {elma()})}, no_template,
       "db.settings.json → invoice.evrak_no_trg veya evrak_no_man tanımlayın."},
      {{bekleme(1, "C999", {elma()})}, invoice_settings(), "Fatura eklenirken hata: CARI bulunamadı: C999"},
      {{bekleme(1, "C001", {{"", "", "Adsız", 1, 20, 5, 5}})}, invoice_settings(),
       "Fatura eklenirken hata: Satır 1: stok kodu/barkod yok."},
  };
  // The cases share one store, so each check for empty tables also covers the cases before it.
  for (const auto& c : cases) {
    auto r = env.service(c.settings)->create_from_beklemeler(c.records);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, c.message);
    expect_nothing_written();
  }
  // A cash box that cannot be chosen for a closed invoice.
  config::AppConfig no_kasa = invoice_settings();
  // A blank name counts as no choice. No box is passed in the call either, so nothing is left to
  // fall back on.
  no_kasa.invoice.kasa_adi_trg = " ";
  auto r = env.service(no_kasa)->create_from_bekleme(bekleme(1, "C001", {elma()}), std::nullopt, true);
  EXPECT_EQ(r.message,
            "Fatura eklenirken hata: Kapalı fatura için kasa seçilmedi.\nAyarlar → Varsayılan kasa / Kasa "
            "(TRG|Manisa) veya taslakta kasa seçin.");
  // The line is written before the cash box is needed, so the count is 1 although the rollback
  // leaves no row.
  EXPECT_EQ(r.lines_inserted, 1);
  expect_nothing_written();
}

TEST_F(WolvoxTest, ConnectionAndTrailFailures) {
  // The factory throws in place of connecting, so the failure comes before any statement and the
  // message has the connection prefix instead of the insertion one.
  auto client = std::make_unique<db::FirebirdErpClient>([]() -> std::unique_ptr<db::Connection> {
    throw RuntimeError("dosya yok");
  });
  WolvoxInvoiceService broken(invoice_settings(), std::move(client));
  auto r = broken.create_from_bekleme(bekleme(1, "C001", {elma()}));
  EXPECT_EQ(r.message, "Firebird bağlantı hatası: dosya yok");
  EXPECT_EQ(r.lines_inserted, 0);

  // The trail folder cannot be made: the invoice stands, one diagnostic line says why.
  util::write_file(env.appdata.path() / "blocked", "x");
  // The service environment receives a pointer to this stream. Being declared before the service,
  // the stream also outlives it.
  std::ostringstream diag;
  InvoiceServiceEnv e;
  e.folders = {env.appdata.path() / "blocked", env.appdata.path() / "exe"};
  e.clock = &env.clock;
  e.diagnostics = &diag;
  WolvoxInvoiceService service(invoice_settings(),
                               std::make_unique<db::FirebirdErpClient>([this] { return env.connect(); }), e);
  r = service.create_from_bekleme(bekleme(1, "C001", {elma()}));
  // A lost trail must not turn a committed invoice into a failure, or the user would transfer the
  // same record again.
  EXPECT_TRUE(r.success) << r.message;
  EXPECT_EQ(env.count("FATURA"), 1);
  const std::string said = diag.str();
  EXPECT_TRUE(util::starts_with(said, "İz kaydedilemedi BLFTKODU=" + std::to_string(*r.fatura_blkodu) + ": "))
      << said;
  // One newline means one diagnostic line, however the underlying error text is worded.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}

TEST_F(WolvoxTest, ServiceBuiltFromTheSettingsWritesThroughTheProgramsClient) {
  config::AppConfig s = invoice_settings();
  s.firebird.host = "";
  s.firebird.database = env.db.file().string();
  s.firebird.password = "masterkey";
  InvoiceServiceEnv e;
  e.folders = {env.appdata.path() / "Qorvel", env.appdata.path() / "exe"};
  e.clock = &env.clock;
  // Both optional connection sections are left out, so the client has to be built from the
  // settings object alone.
  WolvoxInvoiceService service(s, std::nullopt, std::nullopt, "firebird", default_erp_client_makers(), e);
  auto r = service.create_from_bekleme(bekleme(1, "C001", {elma(), armut()}), std::nullopt, false);
  ASSERT_TRUE(r.success) << r.message;
  EXPECT_TRUE(util::starts_with(r.message, "Fatura oluşturuldu (Firebird): GR0002 — 2 satır")) << r.message;
  EXPECT_EQ(env.count("STOKHR", "EVRAK_NO = 'GR0002'"), 2);
}

TEST(WolvoxConstruction, BackendWithoutSettingsIsRefused) {
  ErpClientMakers makers;
  // Both makers return a client without a connection factory. That is enough because the tests
  // only construct the service and never call it.
  makers.firebird = [](const config::FirebirdSettings&, const config::AppConfig&) {
    return std::unique_ptr<db::ErpClient>(std::make_unique<db::FirebirdErpClient>(nullptr));
  };
  makers.sql = [](const config::SqlSettings&, const config::AppConfig&) {
    return std::unique_ptr<db::ErpClient>(std::make_unique<db::FirebirdErpClient>(nullptr));
  };
  config::AppConfig s;
  // Returns the text of the refusal, or nothing when construction succeeds. The settings are
  // captured by reference, so a later change to them affects the calls that follow.
  auto message = [&](std::string_view backend, std::optional<config::SqlSettings> sql = {},
                     std::optional<config::FirebirdSettings> fb = {}) -> std::string {
    try {
      WolvoxInvoiceService service(s, sql, fb, backend, makers);
      return "";
    } catch (const RuntimeError& e) {
      return e.what();
    }
  };
  // The backend name is matched without regard to case or surrounding spaces.
  EXPECT_EQ(message(" FireBird "), "Firebird ERP için database (.fdb) yolu gerekli.\nAyarlar → Firebird bölümünü doldurun.");
  EXPECT_EQ(message("sql"), "ERP fatura için SQL Server (Wolvox) ayarı gerekli.\nAyarlar → SQL Server: sunucu / veritabanı doldurun.");
  // Any name other than the Firebird one is treated as SQL Server, so a misspelt backend asks for
  // SQL Server settings.
  EXPECT_EQ(message("anything"), message("sql"));
  config::FirebirdSettings fb;
  fb.database = "/tmp/x.fdb";
  // Settings passed in explicitly are enough, although the general settings still name no
  // database.
  EXPECT_EQ(message("firebird", std::nullopt, fb), "");
  config::SqlSettings sql;
  sql.database = "WOLVOX";
  EXPECT_EQ(message("sql", sql), "");
  // A server name alone satisfies the check, just as the database name alone did in the explicit
  // settings above.
  s.sql.server = "srv";
  EXPECT_EQ(message("sql"), "");
}

}  // namespace
}  // namespace qorvel::invoice::testing

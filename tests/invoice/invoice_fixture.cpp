/*
 * Builds the store and the pending records that the invoice tests work on. The product helpers
 * fill ProductSpec values, dataset_of writes them out as DATASET text, and bekleme wraps that text
 * in a row with its total. seed_store inserts cards with the same codes, names and barcodes, so
 * the two sides must be changed together. ErpEnv seeds a database of its own when constructed and
 * builds services on it.
 */
#include "invoice_fixture.h"

#include "util/numbers.h"

namespace qorvel::invoice::testing {

// BLKODU inside a block is the block's position in the list, not the key of the stock card. An
// empty list gives just the opening and closing tags.
std::string dataset_of(const std::vector<ProductSpec>& products) {
  std::string text = "<[ProductList]>";
  int n = 0;
  for (const auto& p : products) {
    ++n;
    text += "[RecNo" + std::to_string(n) + "]\r\nBLKODU=" + std::to_string(n) + "\r\n";
    text += "STOKKODU=" + p.stok_kodu + "\r\nBARKODU=" + p.barkodu + "\r\nSTOK_ADI=" + p.stok_adi +
            "\r\n";
    text += "MIKTARI=" + util::decimal_text(p.miktar) + "\r\nBIRIMI=ADET\r\nKDV_ORANI=" +
            util::decimal_text(p.kdv) + "\r\n";
    text += "KPB_KDV_DAHILFY=" + util::decimal_text(p.dahilfy) +
            "\r\nKPB_KDV_DAHILTUTAR=" + util::decimal_text(p.dahiltutar) + "\r\n";
  }
  return text + "</[ProductList]>";
}

db::BeklemeRow bekleme(int64_t blkodu, const std::string& carikodu,
                       const std::vector<ProductSpec>& products) {
  db::BeklemeRow r;
  r.blkodu = blkodu;
  r.bekleme_adi = "Masa " + std::to_string(blkodu);
  r.carikodu = carikodu;
  r.unvani = "Bekleme Ünvanı";
  r.dataset = dataset_of(products);
  double toplam = 0;
  for (const auto& p : products) toplam += p.dahiltutar;
  // The total sums the line totals as given, without recomputing them from price and quantity.
  // Rounding drops the tail of binary addition: 0.1 + 0.2 becomes 0.3.
  r.toplam = util::round_to(toplam, 2);
  r.sube_kodu = "TRG";
  return r;
}

ProductSpec elma(double miktar, double fiyat) {
  // The values follow the field order of ProductSpec. elma(2) has unit price 60 and line total
  // 120.
  return {"A-100", "8690000000012", "Elma", miktar, 20, fiyat, fiyat * miktar};
}
ProductSpec armut(double miktar, double fiyat, double kdv) {
  return {"B-200", "8690000000029", "Armut", miktar, kdv, fiyat, fiyat * miktar};
}
ProductSpec kiraz(double miktar, double fiyat) {
  // The empty barcode goes with the null BARKODU that seed_store gives this card.
  return {"C-300", "", "Kiraz", miktar, 20, fiyat, fiyat * miktar};
}
// Meant for i from 0 to 99, where n has three digits. For i = 7: code S-007, barcode
// 8690100000700, quantity 1 + 7 % 3 = 2, price 17, total 34.
ProductSpec numbered(int i) {
  std::string n = (i < 10 ? "00" : "0") + std::to_string(i);
  return {"S-" + n, "86901000" + n + "00", "Ürün " + n, 1.0 + i % 3, 20, 10.0 + i, (10.0 + i) * (1 + i % 3)};
}

void seed_store(db::Connection& con) {
  auto cari = con.prepare(
      "INSERT INTO CARI (BLKODU, CARIKODU, TICARI_UNVANI, ADI_SOYADI, TEL1, ADRESI_1, ILI_1, "
      "ILCESI_1, E_MAIL, DOVIZ_BIRIMI, SUBE_KODU, AKTIF) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
  cari->execute({55, "C001", "Ayşe Gıda Ltd", "Ayşe Yılmaz", "0236 111 22 33", "Çarşı Cd. 1",
                 "MANİSA", "Turgutlu", "ayse@example.com", "TL", "TRG"});
  // A customer with nothing but a code and a title, for the handling of null fields.
  cari->execute({56, "C002", "Mehmet Ticaret", db::Null{}, db::Null{}, db::Null{}, db::Null{},
                 db::Null{}, db::Null{}, db::Null{}, db::Null{}});
  auto stok = con.prepare("INSERT INTO STOK (BLKODU, STOKKODU, STOK_ADI, BARKODU, AKTIF) VALUES (?, ?, ?, ?, 1)");
  stok->execute({1, "A-100", "Elma", "8690000000012"});
  stok->execute({2, "B-200", "Armut", "8690000000029"});
  stok->execute({3, "C-300", "Kiraz", db::Null{}});
  for (int i = 1; i <= 20; ++i) {
    ProductSpec p = numbered(i);
    // Keys 101 to 120 stay clear of the three cards above.
    stok->execute({100 + i, p.stok_kodu, p.stok_adi, p.barkodu});
  }
  auto kasa = con.prepare("INSERT INTO KASA (BLKODU, KASA_ADI, AKTIF) VALUES (?, ?, 1)");
  kasa->execute({1, "MERKEZ KASA"});
  kasa->execute({2, "Manisa"});
  // Tests read through other connections, which see these rows only after the commit.
  con.commit();
}

config::AppConfig invoice_settings() {
  config::AppConfig s;
  // The template counts as already used: with no number stored, the first invoice gets GR0002.
  s.invoice.evrak_no_trg = "GR0001";
  s.invoice.evrak_no_man = "MN0001";
  s.invoice.kaydeden = "kasiyer";
  s.sql.sube_kodu = "TRG";
  return s;
}

ErpEnv::ErpEnv() {
  auto con = db.connect();
  seed_store(*con);
  con->close();
}

// The opener captures this and env points to the clock member, so the service must not outlive its
// ErpEnv.
std::unique_ptr<WolvoxInvoiceService> ErpEnv::service(config::AppConfig settings) {
  auto client = std::make_unique<db::FirebirdErpClient>([this] { return db.connect(); });
  InvoiceServiceEnv env;
  env.folders = archive::RecordFolders{appdata.path() / "Qorvel", appdata.path() / "exe"};
  env.clock = &clock;
  return std::make_unique<WolvoxInvoiceService>(std::move(settings), std::move(client), env);
}

// Counts on a new connection, so only committed rows are seen. The where text is joined into the
// SQL as it stands; values belong in p.
int64_t ErpEnv::count(const std::string& table, const std::string& where, const db::Params& p) {
  auto con = db.connect();
  auto rs = con->execute("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where), p);
  int64_t n = rs.rows.at(0).at(0).as_int();
  con->close();
  return n;
}

}  // namespace qorvel::invoice::testing

// The sample store's catalogue: customers, stock cards with their barcodes in
// every form the lookup must handle, cash boxes, warehouses and stock on hand.
#include <array>

#include "sample_store.h"
#include "util/numbers.h"

namespace qorvel::tools {

namespace {

using db::DateTime;
using db::Params;
using db::Value;

const std::array<const char*, 20> kNames = {
    "Ahmet Yılmaz",   "Ayşe Demir",     "Mehmet Kaya",   "Fatma Şahin",   "Mustafa Çelik",
    "Emine Yıldız",   "Ali Öztürk",     "Hatice Aydın",  "Hüseyin Arslan", "Zeynep Doğan",
    "İbrahim Kılıç",  "Elif Aslan",     "Hasan Çetin",   "Şükrü Koç",     "Gülşen Kurt",
    "Özge Özdemir",   "Çağrı Polat",    "Ömer Erdoğan",  "İlknur Güneş",  "Ümit Bulut"};
// Every fifth customer is a firm and i / 5 picks its title, so loop number 5 takes entry 1 and 35
// takes entry 7.
const std::array<const char*, 8> kFirms = {"Ege Gıda Ltd. Şti.",     "Manisa Yapı Market A.Ş.", "Turgutlu Kırtasiye",
                                           "Spil Otomotiv San. Tic.", "Gediz Tarım Ürünleri",  "Akhisar Zeytincilik",
                                           "Salihli Büfe",            "Kula Halı ve Dokuma"};
// Read together with kTowns at the same index, so both arrays need the same length and order:
// entry 1 pairs İZMİR with BORNOVA.
const std::array<const char*, 6> kCities = {"MANİSA", "İZMİR", "MANİSA", "AYDIN", "MANİSA", "UŞAK"};
const std::array<const char*, 6> kTowns = {"TURGUTLU", "BORNOVA", "YUNUSEMRE", "EFELER", "ŞEHZADELER", "MERKEZ"};

struct Base {
  const char* name;
  const char* unit;
  // A percentage, not a fraction. write_cards also compares it with exactly 20 to choose the
  // card's group, so a card with a new rate would land in GIDA.
  double kdv;
  double price;
};
// The length also appears as a plain 30 in the price step of write_cards. Change both together, or
// price and variant stop changing at the same card.
const std::array<Base, 30> kBases = {{
    {"Süt Tam Yağlı 1 L", "ADET", 1, 32.5},       {"Beyaz Peynir", "KG", 1, 240},
    {"Çay Siyah 1000 g", "ADET", 1, 210},        {"Toz Şeker 1 kg", "ADET", 1, 45},
    {"Un Buğday 5 kg", "ADET", 1, 150},          {"Zeytinyağı Sızma 1 L", "ADET", 1, 380},
    {"Makarna Burgu 500 g", "ADET", 1, 22.75},   {"Pirinç Baldo 1 kg", "ADET", 1, 85},
    {"Domates Salçası 830 g", "ADET", 1, 95.9},  {"Ayçiçek Yağı 5 L", "ADET", 1, 410},
    {"Yoğurt 1 kg", "ADET", 1, 55},              {"Tereyağı 250 g", "ADET", 1, 160},
    {"Yumurta 30'lu", "ADET", 1, 135},           {"Kırmızı Mercimek", "KG", 1, 60},
    {"Elma Starking", "KG", 1, 39.9},            {"Domates Sofralık", "KG", 1, 29.5},
    {"Çikolata Sütlü 80 g", "ADET", 10, 35},     {"Bisküvi Kakaolu", "ADET", 10, 18.5},
    {"Kahve Türk 100 g", "ADET", 10, 75},        {"Maden Suyu 6'lı", "PAKET", 10, 48},
    {"Su Doğal Kaynak 5 L", "ADET", 10, 25},     {"Çamaşır Deterjanı 4 kg", "ADET", 20, 265},
    {"Bulaşık Deterjanı 750 ml", "ADET", 20, 68}, {"Kağıt Havlu 6'lı", "PAKET", 20, 119},
    {"Tuvalet Kağıdı 12'li", "PAKET", 20, 189},  {"Şampuan 500 ml", "ADET", 20, 99.9},
    {"Diş Macunu 75 ml", "ADET", 20, 54},        {"Sabun Sıvı 1,5 L", "ADET", 20, 79},
    {"Ampul LED 12 W", "ADET", 20, 45},          {"Pil AA 4'lü", "PAKET", 20, 89},
}};
// The empty first entry leaves the first 30 cards with their plain base name. Thirty bases times
// ten variants give 300 distinct names, after which write_cards has to add a number.
const std::array<const char*, 10> kVariants = {"",        "Ekonomik", "Organik",  "Premium", "Köy",
                                               "Aile Boy", "Light",    "Yöresel", "Klasik",  "Mini"};

// EAN-13 with its check digit, for item number n.
std::string ean13(int n) {
  char digits[24];  // room for any int; item numbers keep it at 12 digits
  // Nine padded digits after the prefix make 12, which holds while 100000 + n * 37 has at most
  // nine digits. For n = 0 this is 869000100000.
  std::snprintf(digits, sizeof digits, "869%09d", 100000 + n * 37);
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
  // For n = 0 the weighted sum is 8 + 18 + 9 + 1 = 36, so the check digit is 4. The outer % 10
  // turns 10 into 0 when the sum already ends in zero.
  return std::string(digits, 12) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Wraps within November 2026, so day(0) and day(30) are both the 1st and dates do not keep rising
// with the key.
DateTime day(int d, int hour = 9) { return DateTime{2026, 11, 1 + d % 30, hour, 0, 0, 0}; }

// Returns the customers in key order, so BLKODU k sits at index k - 1. The variety comes from
// remainders of i, not from random draws, which keeps these rows the same whatever the other
// writers draw.
std::vector<SampleCustomer> write_customers(db::Connection& conn) {
  std::vector<SampleCustomer> out;
  std::vector<Params> rows;
  out.push_back({1, "PERAKENDE", "PERAKENDE MÜŞTERİ"});
  rows.push_back({1, "PERAKENDE", "PERAKENDE MÜŞTERİ", Value(), Value(), Value(), Value(), Value(), "MANİSA",
                  "TURGUTLU", "TÜRKİYE", Value(), "TL", "TRG", Value(), Value(), "PERAKENDE", 1, day(0)});
  for (int i = 1; i < 40; ++i) {
    bool firm = i % 5 == 0;
    std::string person = kNames[static_cast<size_t>(i) % kNames.size()];
    std::string title = firm ? kFirms[static_cast<size_t>(i / 5) % kFirms.size()] : person;
    char code[16];
    // i = 1 gives 120.02.001 under BLKODU 2, and i = 3 gives 120.01.003. Both codes are repeated
    // as literals further down, so a new pattern here has to be carried over there.
    std::snprintf(code, sizeof code, "120.%02d.%03d", i % 3 + 1, i);
    std::string sube = i % 4 == 3 ? "MANISA" : "TRG";
    Value country = i % 13 == 7 ? Value() : Value("TÜRKİYE");  // some cards leave the country empty
    // The values must follow the order of the column list given to insert_rows below; nothing ties
    // them together by name. Firms get a tax office and number but no personal name, private
    // customers the reverse, and every ninth row has an empty currency text instead of TL.
    rows.push_back({i + 1, code, title, firm ? Value() : Value(person), "0236 31" + std::to_string(10000 + i),
                    "0532 4" + std::to_string(100000 + i * 7), "Cumhuriyet Mah. " + std::to_string(i) + ". Sokak No:" +
                    std::to_string(i % 40 + 1), Value(), kCities[static_cast<size_t>(i) % kCities.size()],
                    kTowns[static_cast<size_t>(i) % kTowns.size()], country,
                    i % 6 == 0 ? Value("musteri" + std::to_string(i) + "@ornek.com.tr") : Value(),
                    i % 9 == 0 ? Value("") : Value("TL"), sube, firm ? Value("Turgutlu V.D.") : Value(),
                    firm ? Value(std::to_string(4000000000LL + i * 1234567)) : Value(), firm ? "TOPTAN" : "PERAKENDE",
                    1, day(i)});
    out.push_back({i + 1, code, title});
  }
  insert_rows(conn, "CARI",
              {"BLKODU", "CARIKODU", "TICARI_UNVANI", "ADI_SOYADI", "TEL1", "CEP_TEL", "ADRESI_1", "ADRESI", "ILI_1",
               "ILCESI_1", "ULKESI_1", "E_MAIL", "DOVIZ_BIRIMI", "SUBE_KODU", "VERGI_DAIRESI", "VERGI_NO", "GRUBU",
               "AKTIF", "KAYIT_TARIHI"},
              rows);
  return out;
}

// Collects the rows of three tables in one pass. The returned cards keep the plain 13-digit
// barcode even where the STOK column holds another form or null, so later writers can use it
// directly.
std::vector<SampleCard> write_cards(db::Connection& conn, int count) {
  std::vector<SampleCard> cards;
  std::vector<Params> stok, stok_barkod, barkod;
  for (int i = 0; i < count; ++i) {
    const Base& base = kBases[static_cast<size_t>(i) % kBases.size()];
    // Cards 0 to 29 take the first variant, 30 to 59 the second, and card 300 starts over.
    std::string variant = kVariants[static_cast<size_t>(i) / kBases.size() % kVariants.size()];
    if (i >= 300) variant += " " + std::to_string(i / 300);  // a grown catalogue: distinct names
    SampleCard c;
    c.blkodu = i + 1;
    char code[16];
    std::snprintf(code, sizeof code, "ST-%04d", i + 1);
    c.stokkodu = code;
    c.stok_adi = variant.empty() ? base.name : std::string(base.name) + " " + variant;
    // The numbers given to ean13 stay apart: main barcodes use 0 to 299, the extras start at 1000
    // and 2000, and grown cards begin at 3300.
    c.barkodu = ean13(i < 300 ? i : 3000 + i);  // grown cards clear of the extra barcodes below
    c.birimi = base.unit;
    c.kdv_orani = base.kdv;
    // Each run of 30 cards costs 7 % of the base price more, for ten runs: a base of 32.50 becomes
    // 37.05 for card 60.
    c.fiyat = util::round_to(base.price * (1 + 0.07 * static_cast<double>(i / 30 % 10)), 2);
    // The main barcode column in its different real forms.
    Value main = c.barkodu;
    if (i % 10 == 3) main = Value();                      // only in STOK_BARKOD
    // The leading zero leaves the check digit valid, since it adds nothing to the weighted sum.
    if (i % 10 == 7) main = "0" + c.barkodu;              // stored as GTIN-14
    if (i % 10 == 9) main = c.barkodu + "   ";            // blank-padded
    // The key is the row count plus one, shared with the multipack rows below so that both kinds
    // stay unique in one table.
    if (i % 10 == 3) stok_barkod.push_back({static_cast<int>(stok_barkod.size()) + 1, c.blkodu, c.barkodu, c.birimi});
    const bool sample = i < 300;  // extra barcodes only where they cannot meet a grown card's
    // These indexes end in 0 or 5, so a multipack card always has its main barcode in plain form.
    if (sample && i % 15 == 5)  // a second barcode for the multipack
      stok_barkod.push_back({static_cast<int>(stok_barkod.size()) + 1, c.blkodu, ean13(1000 + i), "KOLI"});
    if (sample && i % 25 == 11) barkod.push_back({static_cast<int>(barkod.size()) + 1, c.blkodu, ean13(2000 + i), c.birimi});
    stok.push_back({c.blkodu, c.stokkodu, c.stok_adi, main, c.birimi, c.kdv_orani, c.fiyat,
                    util::round_to(c.fiyat * 0.7, 2), base.kdv == 20 ? "TEMİZLİK" : "GIDA", 1, day(i)});
    cards.push_back(c);
  }
  insert_rows(conn, "STOK",
              {"BLKODU", "STOKKODU", "STOK_ADI", "BARKODU", "BIRIMI", "KDV_ORANI", "SATIS_FIYATI_1", "ALIS_FIYATI",
               "GRUBU", "AKTIF", "KAYIT_TARIHI"},
              stok);
  insert_rows(conn, "STOK_BARKOD", {"BLKODU", "BLSTKODU", "BARKODU", "BIRIMI"}, stok_barkod);
  insert_rows(conn, "BARKOD", {"BLKODU", "BLSTKODU", "BARKODU", "BIRIMI"}, barkod);
  return cards;
}

// Purchases give stock on hand; a few cards are short or empty, one receipt was deleted.
void write_stock_moves(db::Connection& conn, const std::vector<SampleCard>& cards, std::mt19937& rng) {
  std::vector<Params> rows;
  // Expects exactly one of in and out to be above zero: in > 0 decides the label and which
  // quantity fills the common columns. Both directions are valued at the same cost price.
  auto add = [&](const SampleCard& c, double in, double out, int silindi, const std::string& evrak) {
    int64_t key = static_cast<int64_t>(rows.size()) + 1;
    // Cost is 70 % of the sale price with VAT taken out: 110 at 10 % gives 77 / 1.1 = 70.
    double fiyat = util::round_to(c.fiyat * 0.7 / (1 + c.kdv_orani / 100), 6);
    rows.push_back({key, c.blkodu, 0, day(static_cast<int>(key)), evrak, (in > 0 ? "Alış: " : "Satış: ") + c.stok_adi, in > 0 ? in : out,
                    util::round_to(fiyat * (in > 0 ? in : out), 6), fiyat, "120.01.003", 0, 1, 0, "MERKEZ DEPO",
                    in > 0 ? in : out, out, util::round_to(fiyat * out, 6), Value(), 0, 0, silindi, "sa", Value(),
                    Value(), 1, c.birimi, "TRG", Value(), "wolvox", day(static_cast<int>(key)), out, fiyat, 0, in,
                    util::round_to(fiyat * in, 6)});
  };
  std::uniform_int_distribution<int> qty(8, 120);
  for (size_t i = 0; i < cards.size(); ++i) {
    const SampleCard& c = cards[i];
    if (i % 20 == 0) continue;  // never bought: nothing on hand
    // Single-piece cards draw nothing from rng. The generator is shared with the pending sales and
    // the history, so one draw more or less here changes all that follows.
    double bought = i % 20 == 1 ? 1 : qty(rng);
    add(c, bought, 0, 0, "AF" + std::to_string(202600 + i % 40));
    // These indexes are even and the single-piece cards odd, so the sale takes three out of at
    // least eight.
    if (i % 6 == 2) add(c, 0, std::min(bought, 3.0), 0, "SF" + std::to_string(100 + i));
    if (i % 50 == 4) add(c, 500, 0, 1, "AF-IPTAL");  // deleted receipt: must not count
  }
  insert_rows(conn, "STOKHR",
              {"BLKODU", "BLSTKODU", "TUTAR_TURU", "TARIHI", "EVRAK_NO", "ACIKLAMA", "MIKTARI", "KPB_TUTARI",
               "KPB_FIYATI", "CARIKODU", "DOVIZ_KULLAN", "KPBDVZ", "DOVIZ_HES_ISLE", "DEPO_ADI", "MIKTAR_2",
               "KPB_CMIK", "KPB_CTUT", "ENTEGRASYON", "DEVIR", "IADE", "SILINDI", "KAYDEDEN", "EKBILGI_1",
               "EKBILGI_4", "MALIYETE_EKLE", "BIRIM_2", "SUBE_KODU", "BLFHKODU", "SOURCE_APP", "KAYIT_TARIHI",
               "KPB_CMIK_M", "KPB_CFYT_M", "TRANSFER_IRSALIYESI", "KPB_GMIK", "KPB_GTUT"},
              rows);
  // The keys above were numbered by hand, so the generator is moved past them. Without this,
  // take_keys in the history would hand out keys already in use.
  conn.execute("SELECT GEN_ID(STOKHR_GEN, " + std::to_string(rows.size()) + ") FROM RDB$DATABASE");
}

}  // namespace

// Cards must be written before the stock moves that refer to them. Nothing is committed here;
// create_sample_store does that after the pending sales.
SampleCatalog write_catalog(db::Connection& conn, std::mt19937& rng, int stock_cards) {
  SampleCatalog catalog;
  catalog.customers = write_customers(conn);
  catalog.cards = write_cards(conn, stock_cards);
  // MERKEZ KASA, like MERKEZ DEPO below, is repeated as text by the code that writes history rows,
  // so renaming one means changing both places.
  insert_rows(conn, "KASA", {"BLKODU", "KASA_ADI", "DOVIZ_BIRIMI", "AKTIF"},
              {{1, "MERKEZ KASA", "TL", 1}, {2, "Manisa", "TL", 1}, {3, "ESKİ KASA", "TL", 0}, {4, "Banka POS", "TL", 1}});
  insert_rows(conn, "DEPO", {"BLKODU", "DEPO_ADI", "AKTIF"},
              {{1, "MERKEZ DEPO", 1}, {2, "MANİSA DEPO", 1}, {3, "ESKİ DEPO", 0}});
  write_stock_moves(conn, catalog.cards, rng);
  // Earlier invoices of the ERP itself, so new numbers continue a series.
  insert_rows(conn, "FATURA", {"BLKODU", "FATURA_DURUMU", "BLCRKODU", "CARIKODU", "FATURA_NO", "TARIHI", "SILINDI",
                               "KAYDEDEN", "SOURCE_APP", "TOPLAM_GENEL_KPB"},
              {{1, 1, 2, "120.02.001", "GR0041", day(3), 0, "sa", "wolvox", 150.0},
               {2, 1, 3, "120.03.002", "GR0042", day(4), 0, "sa", "wolvox", 89.9},
               {3, 1, 5, "120.03.004", "MN0007", day(5), 0, "sa", "wolvox", 410.0}});
  conn.execute("SELECT GEN_ID(FATURA_GEN, 3) FROM RDB$DATABASE");
  return catalog;
}

}  // namespace qorvel::tools

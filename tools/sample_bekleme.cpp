// Pending sales of the sample store in the three product-list forms of real
// data, with line and document discounts, payment blobs, invoiced records and
// one record without products.
#include <array>

#include "sample_store.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::tools {

namespace {

using db::Value;

// Decides the separator between fields; CrLf also changes the decimal mark and the spaces in
// product names.
enum class Form { CtrlB, CaretB, CrLf };

struct Line {
  // Points into the catalog's cards, so the catalog must outlive the line.
  const SampleCard* card;
  std::string barkodu;  // as scanned; may differ in form from the card's
  std::string stokkodu;
  double miktar;
  // In percent; 0 means no discount.
  double isk_oran;
};

// Running sums over the lines of one sale, filled by product_block and read once the list is
// complete.
struct Totals {
  double alt = 0, kdv = 0, genel = 0;
};

// Rounds to six places before writing, so 1.5 becomes "1,5" in the CrLf form and "1.5" in the
// others.
std::string num(double v, Form form) {
  std::string text = util::decimal_text(util::round_to(v, 6), 6);
  return form == Form::CrLf ? util::replace_all(text, ".", ",") : text;  // the POS writes a comma there
}

// CtrlB is the single control byte 2, while CaretB is two ordinary characters. The return after
// the switch covers values outside the enum.
std::string field_sep(Form form) {
  switch (form) {
    case Form::CtrlB: return "\x02";
    case Form::CaretB: return "^B";
    case Form::CrLf: return "\r\n";
  }
  return "\x02";
}

// Writes one line and adds it to the totals. A price of 120, quantity 2 and 10 percent discount
// give list_total 240 and line_total 216, so ISK_TUTAR_1 is 24. With a kdv_orani of 20 the 216
// splits into 180 for alt and 36 for kdv.
std::string product_block(int rec_no, const Line& l, Form form, Totals& t) {
  const SampleCard& c = *l.card;
  double list_total = util::round_to(c.fiyat * l.miktar, 6);
  double line_total = util::round_to(list_total * (1 - l.isk_oran / 100), 2);
  double haric_fy = util::round_to(c.fiyat / (1 + c.kdv_orani / 100), 6);
  double haric_total = util::round_to(line_total / (1 + c.kdv_orani / 100), 6);
  t.alt += haric_total;
  // Taken as the remainder, so alt and kdv together make up genel.
  t.kdv += line_total - haric_total;
  t.genel += line_total;
  // In the CR LF form the POS writes "^B" for the spaces of a product name.
  std::string name = form == Form::CrLf ? util::replace_all(c.stok_adi, " ", "^B") : c.stok_adi;
  // KPB_ARA_TUTAR is the amount before the line discount, KPB_TUTARI the one after it.
  std::vector<std::pair<std::string, std::string>> fields = {
      {"BLKODU", std::to_string(rec_no)},
      {"STOKKODU", l.stokkodu},
      {"BARKODU", l.barkodu},
      {"STOK_ADI", name},
      {"MIKTARI", num(l.miktar, form)},
      {"BIRIMI", c.birimi},
      {"KDV_ORANI", num(c.kdv_orani, form)},
      {"KPB_KDV_HARICFY", num(haric_fy, form)},
      {"KPB_KDV_DAHILFY", num(c.fiyat, form)},
      {"KPB_KDV_DAHILTUTAR", num(line_total, form)},
      {"KPB_ARA_TUTAR", num(haric_fy * l.miktar, form)},
      {"KPB_TUTARI", num(line_total, form)},
      {"ISK_ORAN_1", num(l.isk_oran, form)},
      {"ISK_TUTAR_1", num(list_total - line_total, form)},
      {"DOVIZ_BIRIMI", "TL"},
      {"DEPO_ADI", "MERKEZ DEPO"},
      {"SATIR_NOTU", ""},
  };
  std::string sep = field_sep(form);
  std::string block = "[RecNo" + std::to_string(rec_no) + "]";
  // The separator leads each field and one more closes the block, so it also stands right after
  // [RecNo1].
  for (const auto& [key, value] : fields) block += sep + key + "=" + value;
  return block + sep;
}

std::string tag(const std::string& name, const std::string& body) {
  return "<[" + name + "]>" + body + "</[" + name + "]>\r\n";
}

// Summary blob; with a rate, a document discount of that rate on top of the lines.
std::string genel_blob(const Totals& t, double rate, double& toplam) {
  // With alt 180, kdv 36 and rate 5: isk is 9, ara 171, kdv 34.2 and toplam 205.2. toplam is an
  // output and overwrites the caller's sum of the lines.
  double isk = util::round_to(t.alt * rate / 100, 2);
  double ara = t.alt - isk;
  double kdv = util::round_to(t.kdv * (1 - rate / 100), 2);
  toplam = util::round_to(ara + kdv, 2);
  // Numbers in this blob keep the decimal point whatever form the product list has.
  std::string blob = tag("TOPLAM_ALT", num(t.alt, Form::CtrlB));
  if (rate > 0) blob += tag("ISK_1_ORAN", num(rate, Form::CtrlB)) + tag("ISK_1", num(isk, Form::CtrlB));
  blob += tag("ISK_KDV_ONCESI", "1") + tag("TOPLAM_ARA", num(ara, Form::CtrlB)) + tag("KDV", num(kdv, Form::CtrlB)) +
          tag("GENEL_TOPLAM", num(toplam, Form::CtrlB));
  return blob;
}

// Kind 0 puts the whole amount under NAKIT and kind 1 under KART. Any other kind puts 50 under
// NAKIT and the rest under KALAN, so 205.2 leaves 155.2.
std::string odeme_blob(double toplam, int kind) {
  std::string t = util::decimal_text(toplam, 2);
  if (kind == 0) return "NAKIT=" + t + "^BKART=0^BALINAN=" + t + "^BKALAN=0";
  if (kind == 1) return "NAKIT=0^BKART=" + t + "^BKALAN=0";
  return "NAKIT=50^BKART=0^BKALAN=" + util::decimal_text(toplam - 50, 2);
}

Line pick_line(const SampleCatalog& catalog, int rec, int n, std::mt19937& rng) {
  // Each draw moves the shared generator on, so an added or dropped draw changes all sales after
  // it.
  const SampleCard& c = catalog.cards[rng() % catalog.cards.size()];
  Line l{&c, c.barkodu, c.stokkodu, static_cast<double>(1 + rng() % 4), 0};
  // Weights run from 0.25 to 3.24 in steps of 0.01.
  if (c.birimi == "KG") l.miktar = util::round_to(0.25 + static_cast<double>(rng() % 300) / 100, 3);
  // Barcode variations hang on the sale and line number, not on chance. Their order matters: sale
  // 45 also meets the 13 rule (45 % 13 = 6) and must end with the unknown code.
  if (rec % 7 == 2 && n == 0) l.barkodu = "0" + c.barkodu;       // scanned as GTIN-14
  if (rec % 11 == 4 && n == 1) l.barkodu = "";                   // typed by stock code
  if (rec % 13 == 6 && n == 0) l.barkodu = " " + c.barkodu + " ";
  if (rec == 45 && n == 0) l.barkodu = "8699999999994";          // a product the ERP does not know
  return l;
}

}  // namespace

int write_pending_sales(db::Connection& conn, const SampleCatalog& catalog, std::mt19937& rng, int count) {
  // Names and branch codes vary in case and trailing spaces, and the last recorder is an empty
  // Value.
  const std::array<Value, 7> recorders = {"AYŞE", "Mehmet", "kasa1", "İBRAHİM", "ali ", "ZEYNEP", Value()};
  const std::array<Value, 5> branches = {"TRG", "TRG", "MANISA", "IZMIR", "trg "};
  const std::array<const char*, 5> notes = {"", "Masa 4", "Kapıdan teslim", "Sadakat kartı: 1234", ""};
  std::vector<db::Params> rows;
  for (int r = 0; r < count; ++r) {
    Form form = static_cast<Form>(r % 3);
    bool line_discount = r % 8 == 3;
    // A sale never has both discounts: r = 67 meets both conditions and keeps only the line
    // discount.
    bool doc_discount = !line_discount && r % 9 == 4;
    // Sale 17 has no products and draws nothing here; the others get 1 to 6.
    int products = r == 17 ? 0 : 1 + static_cast<int>(rng() % 6);
    Totals t;
    std::string sep = form == Form::CrLf ? "\r\n" : "";
    std::string list = "<[ProductList]>" + sep;
    for (int n = 0; n < products; ++n) {
      Line l = pick_line(catalog, r, n, rng);
      if (line_discount && n == 0) l.isk_oran = 10;
      list += product_block(n + 1, l, form, t);
    }
    list += "</[ProductList]>";
    double toplam = util::round_to(t.genel, 2);
    Value genel;
    // May change toplam, so it has to run before the payment blob and the row use it. Sales with
    // odd r and no document discount keep an empty genel.
    if (doc_discount || r % 2 == 0) genel = genel_blob(t, doc_discount ? 5 : 0, toplam);
    Value odeme = r % 4 == 1 ? Value(odeme_blob(toplam, r % 3)) : Value();
    const SampleCustomer& cust = catalog.customers[static_cast<size_t>(r * 7) % catalog.customers.size()];
    // Every thirtieth sale is already invoiced: r = 29 gets GR0030 and r = 59 gets GR0031.
    Value fatura_no = r % 30 == 29 ? Value("GR00" + std::to_string(30 + r / 30)) : Value("");
    // r = 9, 19 and so on have no branch; r = 4, 14 and so on get "trg ".
    Value branch = r % 5 == 4 && r % 10 == 9 ? Value() : branches[static_cast<size_t>(r) % branches.size()];
    // The remainders keep each part in range: r = 25 gives day 3 at 14:55:25, and the day never
    // passes 28.
    db::DateTime when{2026, 12, 1 + (r / 10) % 28, 9 + r % 10, (r * 7) % 60, (r * 13) % 60, 0};
    double kdv = util::round_to(t.kdv, 2);
    // Values must stand in the order of the column names given to insert_rows below. The decimals
    // hold hundredths with exponent -2, so 171 is stored as 17100; rounding before the cast keeps
    // a value just under a whole number from losing a hundredth.
    rows.push_back({1001 + r, "Satış " + std::to_string(1001 + r), cust.carikodu, fatura_no, cust.unvani, toplam,
                    list, branch, r % 10 == 5 ? Value(0) : Value(1), notes[static_cast<size_t>(r) % notes.size()],
                    when, genel, recorders[static_cast<size_t>(r) % recorders.size()], odeme, cust.blkodu,
                    db::Decimal{static_cast<int64_t>(util::round_to((toplam - kdv) * 100, 0)), -2},
                    db::Decimal{static_cast<int64_t>(util::round_to(kdv * 100, 0)), -2}, r % 4 == 1 ? 1 : 0,
                    "KASA" + std::to_string(1 + r % 3), when, Value()});
  }
  insert_rows(conn, "BEKLEME_LISTESI",
              {"BLKODU", "BEKLEME_ADI", "CARIKODU", "FATURA_NO", "UNVANI", "TOPLAM", "DATASET", "SUBE_KODU",
               "KDV_DURUMU", "FIS_NOTU", "FAT_TARIHI", "GENEL_BLOB", "KAYDEDEN", "ODEME_BLOB", "BLCRKODU",
               "ARA_TOPLAM", "KDV_TOPLAM", "ODEME_TIPI", "TERMINAL", "KAYIT_TARIHI", "DEGISTIRME_TARIHI"},
              rows);
  return count;
}

}  // namespace qorvel::tools

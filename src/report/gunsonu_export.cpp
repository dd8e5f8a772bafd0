/*
 * Renders a finished GunSonu as CSV, JSON or plain text without changing it. The CSV holds one row
 * per sale and no totals, the text holds totals and attention lines but no sale rows, and the JSON
 * holds both. Amounts are formatted by csv_money for CSV and by format_money for text, while JSON
 * passes the numbers on unrounded. Free text in CSV rows goes through csv_field.
 */
#include "report/gunsonu_export.h"

#include <sstream>

#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::report {

namespace {

// Only invoices that are not live show their state: a live A12 and a non-live A13 with durum X
// give "A12, A13 (X)".
std::string invoice_numbers(const SaleReport& r) {
  std::vector<std::string> parts;
  for (const auto& f : r.faturalar) parts.push_back(f.fatura_no + (f.live() ? "" : " (" + f.durum + ")"));
  return util::join(parts, ", ");
}

util::Json totals_json(const std::vector<TotalRow>& rows, bool with_sales) {
  util::Json out = util::Json::array();
  for (const auto& t : rows) {
    util::Json j{{"ad", t.ad}, {"adet", t.adet}};
    // Without sales the key is left out rather than set to 0, so a reader cannot take a missing
    // figure for a zero total. Payment and VAT rate tables are written this way.
    if (with_sales) j["satis"] = t.satis;
    j["fatura"] = t.fatura;
    out.push_back(std::move(j));
  }
  return out;
}

util::Json sale_json(const SaleReport& r) {
  util::Json inv = util::Json::array();
  for (const auto& f : r.faturalar) {
    util::Json j{{"blftkodu", f.blftkodu}, {"fatura_no", f.fatura_no}, {"durum", f.durum}, {"tutar", f.tutar}};
    // The key is present in both cases; null marks an invoice with no cash box.
    j["kasa"] = f.kasa ? util::Json(*f.kasa) : util::Json(nullptr);
    inv.push_back(std::move(j));
  }
  return util::Json{{"blkodu", r.blkodu},         {"durum", state_text(r.state)},
                    {"dikkat", r.dikkat},          {"tarih", r.tarih},
                    {"sube", r.sube},              {"kaydeden", r.kaydeden},
                    {"carikodu", r.carikodu},      {"unvani", r.unvani},
                    {"satis_toplam", r.satis_toplam}, {"kalan", r.kalan},
                    {"fatura_toplam", r.fatura_toplam}, {"belge_iskonto", r.belge_iskonto},
                    {"fark", r.fark},              {"faturalar", inv},
                    {"aciklama", r.aciklama}};
}

void text_table(std::ostringstream& out, const char* title, const std::vector<TotalRow>& rows, bool with_sales) {
  // An empty table prints nothing, not even its title.
  if (rows.empty()) return;
  out << "\n" << title << ":\n";
  for (const auto& t : rows) {
    out << "  " << t.ad << ": " << t.adet << " adet";
    if (with_sales) out << ", satış " << util::format_money(t.satis) << " ₺";
    out << ", fatura " << util::format_money(t.fatura) << " ₺\n";
  }
}

}  // namespace

// Writes a decimal comma, 1234.5 becoming "1234,50", which is why the columns are separated by
// semicolons.
std::string csv_money(double v) { return util::replace_all(util::fixed_text(util::round_to(v, 2), 2), ".", ","); }

std::string csv_field(const std::string& text) {
  std::string t = text;
  // Spreadsheets may run a cell starting with one of these characters as a formula; the apostrophe
  // makes it text, so "=A1" becomes "'=A1". Amounts do not pass through here, so a negative
  // difference stays a number.
  if (!t.empty() && (t[0] == '=' || t[0] == '+' || t[0] == '-' || t[0] == '@' || t[0] == '\t' || t[0] == '\r'))
    t = "'" + t;
  // Quotes are needed only when the text holds a separator, a quote or a line break. Inner quotes
  // are doubled: a;"b" becomes "a;""b""". This comes after the apostrophe so that the apostrophe
  // ends up inside the quotes.
  if (t.find_first_of(";\"\r\n") == std::string::npos) return t;
  return "\"" + util::replace_all(t, "\"", "\"\"") + "\"";
}

std::string query_title(const GunSonuQuery& q) {
  // A single day shows one date; a range shows both ends.
  std::string s = "Tarih: " + q.from + (q.to != q.from ? " – " + q.to : "");
  return s + (q.sube ? ", şube: " + *q.sube : ", tüm şubeler");
}

std::string gunsonu_csv(const GunSonu& g) {
  std::ostringstream out;
  // These 15 headings must stay in the order of the fields written in the loop below, since
  // nothing else ties a value to its column.
  out << "BLKODU;Durum;Dikkat;Tarih;Şube;Kaydeden;Cari kodu;Ünvanı;Satış toplamı;Kalan;Fatura toplamı;"
         "Belge iskontosu;Fark;Faturalar;Açıklama\r\n";
  for (const auto& r : g.sales) {
    out << r.blkodu << ';' << csv_field(state_text(r.state)) << ';' << (r.dikkat ? "evet" : "") << ';'
        << csv_field(r.tarih) << ';' << csv_field(r.sube) << ';' << csv_field(r.kaydeden) << ';'
        << csv_field(r.carikodu) << ';' << csv_field(r.unvani) << ';' << csv_money(r.satis_toplam) << ';'
        << csv_money(r.kalan) << ';' << csv_money(r.fatura_toplam) << ';' << csv_money(r.belge_iskonto) << ';'
        << csv_money(r.fark) << ';' << csv_field(invoice_numbers(r)) << ';' << csv_field(r.aciklama) << "\r\n";
  }
  return out.str();
}

util::Json gunsonu_json(const GunSonu& g) {
  util::Json counts = util::Json::object();
  // Walks the whole enum instead of the map, so a state with no sales still appears, with 0. This
  // relies on the states being numbered from 0 to SALE_STATE_COUNT - 1 without gaps.
  for (int i = 0; i < SALE_STATE_COUNT; ++i) {
    auto it = g.counts.find(static_cast<SaleState>(i));
    counts[state_text(static_cast<SaleState>(i))] = it == g.counts.end() ? 0 : it->second;
  }
  util::Json sales = util::Json::array();
  for (const auto& r : g.sales) sales.push_back(sale_json(r));
  // A null "sube" means the query covered all branches.
  return util::Json{{"baslangic", g.query.from},
                    {"bitis", g.query.to},
                    {"sube", g.query.sube ? util::Json(*g.query.sube) : util::Json(nullptr)},
                    {"dikkat_gerekiyor", g.needs_attention()},
                    {"satis_toplam", g.satis_toplam},
                    {"fatura_toplam", g.fatura_toplam},
                    {"belge_iskonto", g.belge_iskonto},
                    {"fark", g.fark},
                    {"durumlar", counts},
                    {"subeler", totals_json(g.by_sube, true)},
                    {"odemeler", totals_json(g.by_odeme, false)},
                    {"kdv_oranlari", totals_json(g.by_kdv, false)},
                    {"kaydedenler", totals_json(g.by_kaydeden, true)},
                    {"dikkat", g.attention},
                    {"satislar", sales}};
}

std::string gunsonu_text(const GunSonu& g) {
  std::ostringstream out;
  out << "Gün sonu — " << query_title(g.query) << "\n";
  out << "Satış: " << g.sales.size() << " kayıt, " << util::format_money(g.satis_toplam) << " ₺; fatura "
      << util::format_money(g.fatura_toplam) << " ₺; fark " << util::format_money(g.fark) << " ₺ (belge iskontosu "
      << util::format_money(g.belge_iskonto) << " ₺)\n";
  // Unlike the JSON, this lists only the states that have an entry in the map.
  for (const auto& [state, n] : g.counts) out << "  " << state_text(state) << ": " << n << "\n";
  text_table(out, "Şubeler", g.by_sube, true);
  text_table(out, "Ödeme", g.by_odeme, false);
  text_table(out, "KDV oranları", g.by_kdv, false);
  text_table(out, "Kaydedenler", g.by_kaydeden, true);
  // The empty case is spelled out, so a quiet day cannot be mistaken for a report that was cut
  // short.
  if (g.attention.empty()) {
    out << "\nDikkat gerektiren kayıt yok.\n";
  } else {
    out << "\nDikkat gerektirenler (" << g.attention.size() << "):\n";
    for (const auto& line : g.attention) out << "  " << line << "\n";
  }
  return out.str();
}

}  // namespace qorvel::report

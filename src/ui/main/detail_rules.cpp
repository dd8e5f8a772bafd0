/*
 * Turns records, products and history events into finished texts without touching a widget, so the
 * pane only has to place them. Missing values become a dash through one helper, and amounts go
 * through the same money format. The one real calculation is the VAT-inclusive total of a
 * selection, which has the form product_selection_label expects as its amount.
 */
#include "ui/main/detail_rules.h"

#include <charconv>

#include "parser/iskonto.h"
#include "ui/main/pending_rows.h"
#include "util/time_text.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

// Replaces only an empty string; text made of spaces passes through, which is why product_cells
// trims the code first.
std::string or_dash(const std::string& s) { return s.empty() ? std::string("—") : s; }

// Six significant digits, no trailing zeros: 1, 2.5, 0.333333; a point
// whatever decimal mark the C locale (set by Qt from the user's) would use.
std::string general_number(double v) {
  // Six significant digits with sign, point and exponent, such as -1.23457e-308, need far fewer
  // than 64 characters, so to_chars cannot run out of room and its error code is not read.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, res.ptr);
}

}  // namespace

std::string plain_number_text(double v) {
  std::string t = util::float_text(v);
  // A whole number such as "20" becomes "20.0", while "2.5" stays. The letters in the search leave
  // exponents, "nan" and "inf" without a suffix.
  if (t.find_first_of(".eEni") == std::string::npos) t += ".0";
  return t;
}

std::array<std::string, kProductColumnCount> product_cells(const parser::BeklemeProduct& p) {
  const std::string code = util::trim(p.lookup_code());
  const std::string name = util::utf8_left(or_dash(p.stok_adi), 40);
  return {CHECK_OFF,
          std::to_string(p.rec_no),
          or_dash(code),
          name,
          plain_number_text(p.miktari),
          plain_number_text(p.kdv_orani),
          util::format_money(parser::product_line_total(p))};
}

// The amount is ignored when nothing is selected. Two of five products worth 1240.5 give "Seçili:
// 2/5  ·  KDV dahil 1.240,50 ₺" and an active label.
SelectionLabel product_selection_label(size_t selected, size_t total, double kdv_dahil) {
  SelectionLabel label;
  label.text = total > 0 ? "Seçili: " + std::to_string(selected) + "/" + std::to_string(total)
                         : std::string("Seçili: 0");
  if (selected > 0) {
    label.text += "  ·  KDV dahil " + util::format_money(kdv_dahil) + " ₺";
    label.active = true;
  }
  return label;
}

std::string product_transfer_text(size_t selected) {
  if (selected == 0) return "⬆  Aktar";
  return "⬆  Aktar (" + std::to_string(selected) + ")";
}

// The discount is detected from all products, because the record's total covers all of them, and
// only then applied to the selection. Detecting it from the selection would set a partial sum
// against the full total.
double selected_products_kdv_dahil(const std::optional<db::BeklemeRow>& row,
                                   const std::vector<parser::BeklemeProduct>& all_products,
                                   const std::vector<parser::BeklemeProduct>& selected) {
  if (!row) {
    double sum = 0.0;
    for (const auto& p : selected) sum += parser::product_line_total(p);
    // Rounded once, after adding, to drop binary residue: 0.1 + 0.2 comes out as 0.3.
    return util::round_to(sum, 2);
  }
  // Refers to the bytes inside row without copying them, so it is valid only while row is. It
  // stays absent when the record has no general blob.
  std::optional<std::string_view> blob;
  if (row->genel_blob) blob = *row->genel_blob;
  const parser::AltIskonto isk = parser::detect_alt_iskonto(row->toplam, all_products, blob);
  return parser::net_genel_after_iskonto(selected, isk);
}

std::string cari_chip_text(const db::BeklemeRow& row) {
  return row.carikodu + " — " + or_dash(row.unvani);
}

std::string receipt_note_text(const db::BeklemeRow& row) {
  std::string note = row.fis_notu.empty() ? "(" + std::string(NOT_INVOICED_LABEL) + ")" : row.fis_notu;
  const std::string no = util::trim(row.fatura_no);
  // The number was trimmed above, so one made of spaces adds no line.
  if (!no.empty()) note = "Fatura no: " + no + "\n" + note;
  return note;
}

// With several records the product count is left out; zero and one record share the second form.
std::string selection_status_text(size_t selected_records, int64_t blkodu, size_t products) {
  if (selected_records > 1) {
    return std::to_string(selected_records) + " kayıt seçili · BLKODU " + std::to_string(blkodu);
  }
  return "Seçili: BLKODU " + std::to_string(blkodu) + " · " + std::to_string(products) + " ürün";
}

std::array<std::string, 5> partial_history_cells(const archive::PartialTransferEvent& e) {
  std::string zaman = util::display_timestamp(e.created_at);
  // Same order as the columns of partial_tree in detail_pane.cpp.
  return {or_dash(zaman), or_dash(e.fatura_no), e.product_summary(),
          util::format_money(e.transferred_total), std::to_string(e.remaining_count) + " ü."};
}

std::string partial_transfer_detail_text(const archive::PartialTransferEvent& e) {
  std::string out = "Fatura: " + or_dash(e.fatura_no) + "\n";
  out += "Zaman: " + util::display_timestamp(e.created_at) + "\n";
  out += "Aktarılan tutar: " + util::format_money(e.transferred_total) + " ₺\n";
  out += "Kalan toplam: " + util::format_money(e.remaining_total) + " ₺ · " +
         std::to_string(e.remaining_count) + " ürün\n";
  out += "\nAktarılan ürünler:";
  if (e.products.empty()) return out + "\n  (ürün detayı yok)";
  for (const auto& p : e.products) {
    // The stock code stands in for an empty name. Both choices are members of p, so the reference
    // stays valid for the whole iteration.
    const std::string& name = !p.stok_adi.empty() ? p.stok_adi : p.stok_kodu;
    // The quantity has a decimal point and the amount a comma, as in "x2.5  = 1.240,50 ₺".
    out += "\n  • " + name + "  x" + general_number(p.miktari) + "  = " +
           util::format_money(p.tutar) + " ₺";
  }
  return out;
}

}  // namespace qorvel::ui

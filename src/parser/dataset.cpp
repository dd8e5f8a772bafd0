/*
 * Turns a stored product list into products and derives prices and totals from them. parse_dataset
 * cuts the list out of its envelope, walks it from marker to marker and hands each block body to
 * one shared BlockReader; the values found there fill a product before the raw fields are taken
 * out of the reader. The price functions need only a filled product: they try its figures in a
 * fixed order of preference, use the first positive one, and give 0 when there is none.
 */
#include "parser/dataset.h"

#include <cstring>

#include "parser/block_reader.h"
#include "parser/scan.h"
#include "util/numbers.h"

namespace qorvel::parser {

namespace {

// Unless both tags are there in this order, the whole text counts as the list.
std::string_view cut_envelope(std::string_view text) {
  size_t open = text.find(PRODUCT_LIST_OPEN);
  size_t close = text.find(PRODUCT_LIST_CLOSE);
  if (open != std::string_view::npos && close != std::string_view::npos && close > open)
    text = text.substr(open + PRODUCT_LIST_OPEN.size(), close - open - PRODUCT_LIST_OPEN.size());
  return scan::trim_list(text);
}

// The keys a product is filled from, in the order of Wanted.
enum Wanted : size_t {
  kStokKodu, kBarkodu, kStokAdi, kMiktari, kBirimi,
  kKdvOrani, kHaricFy, kDahilFy, kDahilTutar,
};
// The keys must stand in the order of Wanted, whose values are the indexes passed to value().
BlockReader product_reader() {
  return BlockReader({"STOKKODU", "BARKODU", "STOK_ADI", "MIKTARI", "BIRIMI", "KDV_ORANI",
                      "KPB_KDV_HARICFY", "KPB_KDV_DAHILFY", "KPB_KDV_DAHILTUTAR"});
}

std::string text_field(const BlockReader& r, Wanted key) {
  auto v = r.value(key);
  return v ? std::string(*v) : std::string();
}

// An absent key and a value that does not parse both give the fallback.
double number_field(const BlockReader& r, Wanted key, double fallback) {
  auto v = r.value(key);
  if (!v) return fallback;
  return util::parse_number(*v).value_or(fallback);
}

// The fields are taken last: the values read before them lie in the reader.
BeklemeProduct make_product(int64_t rec_no, BlockReader& r) {
  BeklemeProduct p;
  p.rec_no = rec_no;
  p.stok_kodu = text_field(r, kStokKodu);
  p.barkodu = text_field(r, kBarkodu);
  p.stok_adi = text_field(r, kStokAdi);
  p.miktari = number_field(r, kMiktari, 1.0);
  p.birimi = text_field(r, kBirimi);
  // Covers a missing BIRIMI as well as one with an empty value.
  if (p.birimi.empty()) p.birimi = "ADET";
  p.kdv_orani = number_field(r, kKdvOrani, 0.0);
  p.kpb_kdv_haricfy = number_field(r, kHaricFy, 0.0);
  p.kpb_kdv_dahilfy = number_field(r, kDahilFy, 0.0);
  p.kpb_kdv_dahiltutar = number_field(r, kDahilTutar, 0.0);
  p.raw = r.take_fields();
  return p;
}

void add_block(std::vector<BeklemeProduct>& out, BlockReader& reader, int64_t rec_no,
               std::string_view body) {
  if (reader.read(body)) out.push_back(make_product(rec_no, reader));
}

}  // namespace

std::vector<BeklemeProduct> parse_dataset(std::optional<std::string_view> text) {
  std::vector<BeklemeProduct> out;
  if (!text || scan::trim_list(*text).empty()) return out;
  // 0x02 and "^B" read as spaces throughout, so the three separator forms
  // (and a name written ELMA^BKIRMIZI) read alike without copying the text.
  std::string_view inner = cut_envelope(*text);
  BlockReader reader = product_reader();
  scan::Marker m = scan::find_marker(inner, 0);
  // A list without markers is read as one block numbered 1.
  if (m.pos == std::string_view::npos) {
    add_block(out, reader, 1, inner);
    return out;
  }
  while (m.pos != std::string_view::npos) {
    scan::Marker next = scan::find_marker(inner, m.end);
    size_t stop = next.pos == std::string_view::npos ? inner.size() : next.pos;
    add_block(out, reader, m.number(), inner.substr(m.end, stop - m.end));
    m = next;
  }
  return out;
}

std::string BeklemeProduct::lookup_code() const {
  std::string_view code = scan::trim(barkodu);
  if (code.empty()) code = scan::trim(stok_kodu);
  return std::string(code);
}

std::optional<std::string_view> BeklemeProduct::raw_value(std::string_view key) const {
  if (!raw) return std::nullopt;
  return raw->get(key);
}

// A line total of 30 for 4 pieces gives 7.5; with only a net price of 100 at 20 percent VAT the
// result is 120.
double product_unit_kdv_dahil(const BeklemeProduct& p) {
  double v = 0.0;
  if (p.kpb_kdv_dahilfy > 0) {
    v = p.kpb_kdv_dahilfy;
  } else if (p.kpb_kdv_dahiltutar > 0 && p.miktari > 0) {
    v = p.kpb_kdv_dahiltutar / p.miktari;
  } else if (p.kpb_kdv_haricfy > 0) {
    v = p.kpb_kdv_haricfy * (1 + p.kdv_orani / 100);
  }
  return v != 0 ? util::round_to(v, 6) : 0.0;
}

// Without a net price the VAT is divided out of the inclusive one: 120 at 20 percent gives 100.
double product_unit_kdv_haric(const BeklemeProduct& p) {
  double v = 0.0;
  if (p.kpb_kdv_haricfy > 0) {
    v = p.kpb_kdv_haricfy;
  } else if (double dahil = product_unit_kdv_dahil(p); dahil > 0) {
    v = p.kdv_orani > 0 ? dahil / (1 + p.kdv_orani / 100) : dahil;
  }
  return v != 0 ? util::round_to(v, 6) : 0.0;
}

// A stored line total wins over quantity times unit price, so 3 pieces at 2.5 give 7.5 only when
// no total is stored.
double product_line_total(const BeklemeProduct& p) {
  double v = 0.0;
  if (p.kpb_kdv_dahiltutar > 0) {
    v = p.kpb_kdv_dahiltutar;
  } else if (double unit = product_unit_kdv_dahil(p); p.miktari > 0 && unit > 0) {
    v = p.miktari * unit;
  }
  return v != 0 ? util::round_to(v, 6) : 0.0;
}

double compute_toplam(const std::vector<BeklemeProduct>& products) {
  double sum = 0.0;
  for (const auto& p : products) sum += product_line_total(p);
  // Rounding to 2 decimals comes after the adding, so three lines of 0.333333 give 1.00 and not
  // 0.99.
  return util::round_to(sum, 2);
}

// Only rec_no changes; a BLKODU among the raw fields keeps its old number.
std::vector<BeklemeProduct> renumber_products(std::vector<BeklemeProduct> products) {
  int n = 0;
  for (auto& p : products) p.rec_no = ++n;
  return products;
}

}  // namespace qorvel::parser

/*
 * Looks for the first value of an invoice that is not finite, too large for its decimals, or a
 * rate outside 0 to 100, and returns a sentence naming the place and the value. value_problem goes
 * through the lines in order and then the totals, and stops at the first hit; an absent result
 * means that every test passed. Line amounts are computed by line_prices with the KDV rate of the
 * totals, so both arguments must belong to the same invoice. A negative quantity is no problem in
 * itself and is reported separately as a warning.
 */
#include "invoice/value_limits.h"

#include <charconv>
#include <cmath>

#include "invoice/invoice_rules.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {

// The decimals set the limit: 10^10 passes as a header total (10^12 after scaling) but fails on a
// line, where 10^16 exceeds 2^53.
constexpr int LINE_DECIMALS = 6;
constexpr int HEADER_DECIMALS = 2;

struct Value {
  const char* label;
  double v;
};

// Short and exact: 1e+308, 250, -2.5.
std::string number_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "sonsuz" : "-sonsuz";
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // which always fits in 64 bytes.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// A double keeps `decimals` decimals only while its magnitude times 10^decimals
// stays within the 53 bits of its mantissa.
bool fits(double v, int decimals) {
  constexpr double mantissa = 9007199254740992.0;  // 2^53
  return std::isfinite(v) && std::fabs(v) * std::pow(10.0, decimals) <= mantissa;
}

std::optional<std::string> amount_problem(const std::string& where, const Value& x, int decimals) {
  // Tested before fits, which also rejects NaN and infinity and would have them reported as too
  // large.
  if (!std::isfinite(x.v))
    return where + ": " + x.label + " sonlu bir sayı değil (" + number_text(x.v) + ").";
  if (!fits(x.v, decimals))
    return where + ": " + x.label + " " + number_text(x.v) + " ERP sütununun tutabileceğinden büyük.";
  return std::nullopt;
}

std::optional<std::string> rate_problem(const std::string& where, const Value& x) {
  // NaN fails both comparisons and so is reported too; 0 and 100 themselves pass.
  if (x.v >= 0.0 && x.v <= 100.0) return std::nullopt;
  return where + ": " + x.label + " %" + number_text(x.v) + " — 0 ile 100 arasında olmalı.";
}

std::string product_name(const parser::BeklemeProduct& p) {
  std::string name = util::trim(p.stok_adi);
  if (name.empty()) name = util::trim(p.stok_kodu);
  if (name.empty()) name = p.lookup_code();
  return name;
}

std::string line_where(const parser::BeklemeProduct& p) {
  return "Satır " + std::to_string(p.rec_no) + " (" + product_name(p) + ")";
}

std::optional<std::string> line_problem(const parser::BeklemeProduct& p, double header_kdv) {
  const std::string where = line_where(p);
  // Comes before line_prices, so a bad quantity is reported under its own label and not as an
  // amount computed from it.
  if (auto e = amount_problem(where, {"miktar", p.miktari}, LINE_DECIMALS)) return e;
  const LinePrices lp = line_prices(p, header_kdv);
  for (const Value& r : {Value{"KDV oranı", lp.kdv_orani}, Value{"iskonto oranı", lp.isk_oran_1}})
    if (auto e = rate_problem(where, r)) return e;
  const Value amounts[] = {
      {"KDV dahil birim fiyat", lp.kdvli_fy}, {"KDV hariç birim fiyat", lp.haric_fy},
      {"liste birim fiyatı", lp.ind_fiyat},   {"KDV hariç tutar", lp.haric_tutar},
      {"liste tutarı", lp.ara_tutar},         {"net tutar", lp.ind_tutar},
      {"KDV dahil tutar", lp.kdvli_tutar},    {"iskonto tutarı", lp.isk_tutar_1},
  };
  for (const Value& a : amounts)
    if (auto e = amount_problem(where, a, LINE_DECIMALS)) return e;
  return std::nullopt;
}

std::optional<std::string> header_problem(const FaturaTotals& t) {
  const std::string where = "Fatura toplamları";
  for (const Value& r : {Value{"KDV oranı", t.kdv_orani}, Value{"belge iskonto oranı", t.isk_oran_1}})
    if (auto e = rate_problem(where, r)) return e;
  if (auto e = amount_problem(where, {"miktar toplamı", t.miktar_toplam}, LINE_DECIMALS)) return e;
  // The discount percentage is tested here for size only, not for the range 0 to 100. When several
  // values are too large, the first in this order is the one reported.
  const Value amounts[] = {
      {"iskonto yüzdesi", t.isk_yuzdesi},
      {"ara toplam (KDV hariç)", t.toplam_alt_kpb}, {"iskonto toplamı", t.toplam_isk_kpb},
      {"iskontolu toplam", t.toplam_ara_kpb},       {"KDV toplamı", t.toplam_kdv_kpb},
      {"genel toplam", t.toplam_genel_kpb},
  };
  for (const Value& a : amounts)
    if (auto e = amount_problem(where, a, HEADER_DECIMALS)) return e;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> value_problem(const std::vector<parser::BeklemeProduct>& products,
                                         const FaturaTotals& totals) {
  for (const auto& p : products)
    if (auto e = line_problem(p, totals.kdv_orani)) return e;
  return header_problem(totals);
}

// Collects a warning for every such line instead of stopping at the first. Zero and NaN are not
// below 0 and give none.
std::vector<std::string> negative_quantity_warnings(const std::vector<parser::BeklemeProduct>& products) {
  std::vector<std::string> out;
  for (const auto& p : products)
    if (p.miktari < 0.0)
      out.push_back(line_where(p) + ": miktar negatif (" + util::format_qty(p.miktari) + ").");
  return out;
}

}  // namespace qorvel::invoice

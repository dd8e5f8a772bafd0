// Document totals of a product set under a document discount.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "parser/iskonto.h"
#include "parser/vat_rates.h"
#include "util/numbers.h"

namespace qorvel::parser {

namespace {

// The set of rates includes 0, so lines at 0 and 20 count as two rates.
struct Sums {
  double miktar = 0.0, net = 0.0, list = 0.0, satir = 0.0;
  double top_rate = 0.0;  // highest line rate, 0 when none is above 0
  std::set<double> rates;
};

// Amounts are added unrounded and rounded once, so rounding errors do not pile up per line. Rates
// are rounded to 4 digits so that tiny differences do not split one rate in two.
Sums sums_of(const std::vector<LineAmounts>& lines) {
  Sums s;
  double miktar = 0.0, net = 0.0, list = 0.0, satir = 0.0;
  for (const auto& l : lines) {
    miktar += l.miktar;
    net += l.net;
    list += l.list;
    satir += l.line_total;
    s.top_rate = std::max(s.top_rate, l.kdv_orani);
    s.rates.insert(util::round_to(l.kdv_orani, 4));
  }
  s.miktar = util::round_to(miktar, 6);
  s.net = util::round_to(net, 6);
  s.list = util::round_to(list, 6);
  s.satir = util::round_to(satir, 2);
  return s;
}

// The discount is recomputed from the net sum: 15 percent of 200 is 30. The factor serves only
// when no rate is given, and the stated tutar merely helps decide whether the discount is active.
double document_discount(const Sums& s, const AltIskonto& isk, int n) {
  if (!isk.active() || s.net <= 0) return 0.0;
  double d = isk.oran > 0.001 ? s.net * isk.oran / 100 : s.net * (1 - isk.factor);
  return util::round_to(d, n);
}

// VAT after a document discount. A set whose rates are all 0 carries no VAT:
// the fallback rate of 20 names the header's rate, it is never charged.
double discounted_vat(const Sums& s, const std::vector<LineAmounts>& lines, double ara, double doc, int n) {
  // An empty set also lands here and yields 0, because its top rate is 0.
  if (s.rates.size() <= 1) return util::round_to(ara * s.top_rate / 100, n);
  if (s.net <= 0) return 0.0;
  // Each line bears the discount in proportion: 30 off 200 leaves a share of 0.85. Lines of 100 at
  // 10 and 100 at 20 percent then carry 8.5 + 17 = 25.5.
  double share = std::max(0.0, s.net - doc) / s.net;
  double kdv = 0.0;
  for (const auto& l : lines) kdv += l.net * share * l.kdv_orani / 100;
  return util::round_to(kdv, n);
}

}  // namespace

IskontoTotals totals_of_lines(const std::vector<LineAmounts>& lines, const AltIskonto& iskonto, int n) {
  Sums s = sums_of(lines);
  IskontoTotals t;
  t.miktar = s.miktar;
  t.kdv_orani = s.top_rate > 0 ? s.top_rate : 20.0;
  t.satir = util::round_to(s.satir, n);
  double line_discount = std::max(0.0, s.list - s.net);
  double doc = document_discount(s, iskonto, n);
  bool line_counts = line_discount > 0.02;

  // With no discount the VAT is the remainder between the line totals and the net, so the
  // sub-total plus VAT meets the grand total.
  if (!line_counts && doc <= 0.001) {
    t.alt = util::round_to(s.net, n);
    t.ara = t.alt;
    t.genel = t.satir;
    t.kdv = util::round_to(t.satir - t.alt, n);
    return t;
  }
  // When line discounts count, the sub-total starts from list prices and the discount covers both
  // kinds: list 220, net 200 and a document discount of 20 give alt 220, isk 40, ara 180.
  t.alt = util::round_to(line_counts ? s.list : s.net, n);
  t.isk_tutar = util::round_to(line_discount + doc, n);
  t.ara = util::round_to(std::max(0.0, t.alt - t.isk_tutar), n);
  // Line totals already contain the line discounts, so they remain the grand total here. A
  // document discount is not in them, so in that case VAT is computed first and the total built
  // from it.
  if (doc <= 0.001) {
    t.genel = t.satir;
    t.kdv = util::round_to(t.genel - t.ara, n);
  } else {
    t.kdv = discounted_vat(s, lines, t.ara, doc, n);
    t.genel = util::round_to(t.ara + t.kdv, n);
  }
  t.isk_yuzdesi = t.alt != 0 ? util::round_to(t.isk_tutar / t.alt * 100, n) : 0.0;
  t.active = true;
  return t;
}

namespace {

std::vector<LineAmounts> lines_of(const std::vector<BeklemeProduct>& products) {
  std::vector<LineAmounts> lines;
  lines.reserve(products.size());
  for (const auto& p : products) {
    LinePricing lp = line_pricing(p);
    // The raw quantity is passed on, so a product with quantity 0 adds nothing to miktar although
    // it was priced as one piece.
    lines.push_back({p.miktari, lp.net_haric_tutar, std::max(lp.ind_haric_tutar, lp.net_haric_tutar),
                     p.kdv_orani, product_line_total(p)});
  }
  return lines;
}

}  // namespace

IskontoTotals compute_iskonto_totals(const std::vector<BeklemeProduct>& products, const AltIskonto& iskonto,
                                     int n) {
  return totals_of_lines(lines_of(products), iskonto, n);
}

// totals must come from the same products and discount, because its VAT is the sum that the split
// is made to meet.
std::vector<std::pair<double, double>> vat_by_rate(const std::vector<BeklemeProduct>& products,
                                                   const AltIskonto& iskonto, const IskontoTotals& totals) {
  const std::vector<LineAmounts> lines = lines_of(products);
  const Sums s = sums_of(lines);
  if (s.rates.size() <= 1) return {{totals.kdv_orani, totals.kdv}};
  const double doc = document_discount(s, iskonto, 2);
  const double share = s.net > 0 ? std::max(0.0, s.net - doc) / s.net : 0.0;
  std::map<double, double> by_rate;
  for (const auto& l : lines) {
    // This follows the header's two ways of finding VAT, so that only rounding is left to even
    // out.
    const double vat = doc <= 0.001 ? l.line_total - l.net : l.net * share * l.kdv_orani / 100;
    by_rate[util::round_to(l.kdv_orani, 4)] += vat;
  }
  std::vector<std::pair<double, double>> out;
  double sum = 0.0;
  size_t largest = 0;
  for (const auto& [rate, vat] : by_rate) {
    out.emplace_back(rate, util::round_to(vat, 2));
    sum += out.back().second;
    // The strict comparison leaves a tie with the lower rate, as the map runs in ascending order.
    if (std::fabs(out.back().second) > std::fabs(out[largest].second)) largest = out.size() - 1;
  }
  // The lines add up to the header's VAT: the cent lost in rounding goes to the largest.
  out[largest].second = util::round_to(out[largest].second + totals.kdv - sum, 2);
  return out;
}

}  // namespace qorvel::parser

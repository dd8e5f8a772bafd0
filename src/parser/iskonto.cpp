/*
 * Turns a product's VAT-inclusive amounts into VAT-exclusive net and list values. line_pricing
 * reads the product once into a set of inputs, whose discount rate then decides between the
 * discounted and the undiscounted breakdown. The per-line getters and the two sums price each
 * product again on every call, since no result is kept.
 */
#include "parser/iskonto.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "util/numbers.h"

namespace qorvel::parser {

namespace {

double r6(double v) { return util::round_to(v, 6); }

// A rate of 0 or below leaves the amount as it is; 120 at 20 percent becomes 100.
double without_vat(double amount, double kdv) { return kdv > 0 ? amount / (1 + kdv / 100) : amount; }

// The raw fields line pricing reads, gathered in one pass over a product's
// fields instead of one search per key; the first field of a key counts.
struct RawInputs {
  // The views own no text, so they must not outlive the product's fields.
  std::optional<std::string_view> isk_oran_1, isk_oran_alt, isk_tutar_1, ara_tutar, tutari,
      ind_tutar;
};

RawInputs raw_inputs(const BeklemeProduct& p) {
  RawInputs r;
  if (!p.raw) return r;
  const std::pair<std::string_view, std::optional<std::string_view>*> wanted[] = {
      {"ISK_ORAN_1", &r.isk_oran_1}, {"ISK_ORAN_ALT", &r.isk_oran_alt},
      {"ISK_TUTAR_1", &r.isk_tutar_1}, {"KPB_ARA_TUTAR", &r.ara_tutar},
      {"KPB_TUTARI", &r.tutari},     {"KPB_IND_TUTAR", &r.ind_tutar}};
  for (auto [key, value] : *p.raw) {
    // The wanted keys are 10 to 13 long and start with I or K.
    if (key.size() < 10 || key.size() > 13 || (key[0] != 'I' && key[0] != 'K')) continue;
    // A present but empty value fills its slot too, so a later field with the same key cannot
    // replace it.
    for (auto [name, slot] : wanted)
      if (!*slot && key == name) *slot = value;
  }
  return r;
}

double number_or_zero(std::optional<std::string_view> v) {
  return v ? util::parse_number(*v).value_or(0.0) : 0.0;
}

// The first text that is present and not empty; its number, 0 when unreadable.
double first_present(std::optional<std::string_view> v, std::optional<std::string_view> fallback) {
  // Only a missing or empty text gives way to the fallback: a stated "0" still hides it.
  return number_or_zero(!v || v->empty() ? fallback : v);
}

// The list and net amounts include VAT here, while ara, ind and unit are compared with amounts
// without VAT.
struct LineInputs {
  double q, kdv, stated_rate, stated_amount, list_unit, list_line, net_line, rate;
  double ara, ind, unit;
};

LineInputs line_inputs(const BeklemeProduct& p) {
  LineInputs in{};
  // A quantity of 0 counts as 1, which keeps the later divisions by q defined.
  in.q = p.miktari != 0 ? p.miktari : 1.0;
  in.kdv = p.kdv_orani;
  RawInputs raw = raw_inputs(p);
  in.stated_rate = first_present(raw.isk_oran_1, raw.isk_oran_alt);
  in.stated_amount = number_or_zero(raw.isk_tutar_1);
  double net_dahil = product_line_total(p);
  in.list_unit = p.kpb_kdv_dahilfy;
  // Without a unit price the line total supplies it: 60 for 3 pieces gives 20. List and net then
  // agree, so no discount arises from a gap between them.
  if (in.list_unit <= 0 && in.q > 0) in.list_unit = net_dahil > 0 ? r6(net_dahil / in.q) : 0.0;
  in.list_line = r6(in.list_unit * in.q);
  in.net_line = net_dahil > 0 ? net_dahil : in.list_line;
  // With no stated rate the gap gives one: list 100 and net 85 make 15 percent. A gap of up to
  // 0.05 is left to rounding.
  if (in.stated_rate <= 0.001 && in.list_line > 0 && in.net_line + 0.05 < in.list_line)
    in.rate = r6((1 - in.net_line / in.list_line) * 100);
  else
    in.rate = normalize_isk_oran_percent(in.stated_rate, in.list_line, in.net_line);
  in.ara = first_present(raw.ara_tutar, raw.tutari);
  in.ind = number_or_zero(raw.ind_tutar);
  in.unit = p.kpb_kdv_haricfy;
  return in;
}

LinePricing discounted_line(const LineInputs& in) {
  double net = r6(without_vat(in.net_line, in.kdv));
  double list = r6(without_vat(in.list_line, in.kdv));
  if (in.ara > 0 && in.ind > 0) {
    double lo = std::min(in.ara, in.ind), hi = std::max(in.ara, in.ind);
    // The smaller source amount can only be the net and the larger the list. The pair replaces the
    // computed values unless the computed net lies clearly nearer the larger one.
    if (std::fabs(lo - net) <= std::fabs(hi - net) + 0.05) {
      net = lo;
      list = hi;
    }
  } else if (in.ind > 0 && std::fabs(in.ind - net) <= 0.08) {
    // Here just one of the two amounts is positive. It replaces the net only when within 0.08 of
    // it, and the list stays computed.
    net = in.ind;
  } else if (in.ara > 0 && std::fabs(in.ara - net) <= 0.08) {
    net = in.ara;
  }
  // The source's unit price is kept if it multiplies back to the net: 28.33 * 3 = 84.99 fits a net
  // of 85. Otherwise the net is divided by the quantity.
  double net_unit =
      in.unit > 0 && std::fabs(in.unit * in.q - net) <= 0.05 ? in.unit : net / in.q;
  double amount = in.stated_amount > 0 ? in.stated_amount : std::max(0.0, list - net);
  // The values follow the member order of LinePricing, so reordering that struct means reordering
  // both returns.
  return {r6(in.list_unit), r6(in.net_line), r6(net_unit), r6(net),
          r6(list / in.q),  r6(list),        in.rate,       r6(amount)};
}

LinePricing undiscounted_line(const LineInputs& in) {
  double net_unit = in.unit > 0 ? in.unit : r6(without_vat(in.list_unit, in.kdv));
  double net = 0.0;
  // A positive line amount outranks the unit price, which is then derived again: 50 for 4 pieces
  // gives 12.5.
  if (in.ara > 0) {
    net = r6(in.ara);
    net_unit = r6(in.ara / in.q);
  } else {
    net = r6(net_unit * in.q);
  }
  return {r6(in.list_unit), r6(in.net_line), net_unit, net, net_unit, net, 0.0, 0.0};
}

}  // namespace

double normalize_isk_oran_percent(double rate, double list_tutar, double net_tutar) {
  if (!(rate > 0)) return 0.0;
  double implied = 0.0;
  // The rate implied by the amounts serves only to choose a reading; it never replaces the stated
  // rate.
  if (list_tutar > 0.01 && net_tutar > 0 && net_tutar + 0.02 < list_tutar)
    implied = (1 - net_tutar / list_tutar) * 100;
  if (rate <= 1) {
    if (implied > 0.05) {
      // With list 100 and net 85, a rate of 0.15 lies nearer the implied 15 when multiplied, so it
      // becomes 15. With net 99.2, a rate of 0.8 already matches and stays 0.8.
      if (std::fabs(rate * 100 - implied) <= std::fabs(rate - implied) + 0.5) rate *= 100;
    } else {
      // Without a usable gap a rate of up to 1 counts as a fraction, so 1 becomes 100.
      rate *= 100;
    }
  }
  return r6(rate);
}

LinePricing line_pricing(const BeklemeProduct& p) {
  LineInputs in = line_inputs(p);
  return in.rate > 0.001 ? discounted_line(in) : undiscounted_line(in);
}

double line_alt_haric(const BeklemeProduct& p) { return line_pricing(p).net_haric_tutar; }

// Taking the larger amount keeps a line's list value from falling below its net, so list minus net
// is never a negative discount.
double line_list_haric(const BeklemeProduct& p) {
  LinePricing lp = line_pricing(p);
  return std::max(lp.ind_haric_tutar, lp.net_haric_tutar);
}

double compute_alt_haric(const std::vector<BeklemeProduct>& products) {
  double sum = 0.0;
  for (const auto& p : products) sum += line_alt_haric(p);
  return r6(sum);
}

double compute_list_haric(const std::vector<BeklemeProduct>& products) {
  double sum = 0.0;
  for (const auto& p : products) sum += line_list_haric(p);
  return r6(sum);
}

double net_genel_after_iskonto(const std::vector<BeklemeProduct>& products,
                               const AltIskonto& iskonto, int ndigits) {
  return compute_iskonto_totals(products, iskonto, ndigits).genel;
}

}  // namespace qorvel::parser

// Which document discount a pending record shows.
#include <algorithm>
#include <cmath>
#include <map>

#include "parser/iskonto.h"
#include "util/numbers.h"

namespace qorvel::parser {

namespace {

using Tags = std::map<std::string, std::string>;

double r6(double v) { return util::round_to(v, 6); }
double r8(double v) { return util::round_to(v, 8); }

// A missing tag and an unreadable number both come back absent.
std::optional<double> tag_number(const Tags& tags, const std::string& key) {
  auto it = tags.find(key);
  if (it == tags.end()) return std::nullopt;
  return util::parse_number(it->second);
}

struct TagSlot {
  const char* amount;
  const char* rate;
  int slot;
};
// The order matters: of equal rates the earlier entry wins, and among bare amounts the first
// positive one is taken.
constexpr TagSlot kSlots[] = {
    {"ISK_1", "ISK_1_ORAN", 1}, {"ISK_2", "ISK_2_ORAN", 2},
    {"ISK_3", "ISK_3_ORAN", 3}, {"ISK_CARI", "ISK_CARI_ORAN", 0}};

// Rates are tried in all slots before any bare amount, so a stated rate beats an amount in an
// earlier slot.
AltIskonto from_tags(const Tags& tags, double alt) {
  bool kdv_oncesi = true;
  // The fraction is cut off before the test, so 0.5 reads as false; a missing or unreadable tag
  // leaves true.
  if (auto f = tag_number(tags, "ISK_KDV_ONCESI")) kdv_oncesi = std::trunc(*f) != 0;
  std::optional<AltIskonto> best;
  for (const TagSlot& s : kSlots) {
    double value = tag_number(tags, s.rate).value_or(0.0);
    if (!(value > 0)) continue;
    AltIskonto c;
    // A net of 0 switches off the comparison of amounts, so a tag rate of up to 1 is read as a
    // fraction: 0.15 becomes 15.
    c.oran = normalize_isk_oran_percent(value, alt, 0.0);
    double amount = tag_number(tags, s.amount).value_or(0.0);
    // A stated amount is kept even if it disagrees with the rate; otherwise 15 percent of 200
    // gives 30.
    c.tutar = amount > 0 ? amount : (alt > 0 ? r6(alt * c.oran / 100) : 0.0);
    c.factor = r8(std::max(0.0, 1 - c.oran / 100));
    c.slot = s.slot == 0 ? 1 : s.slot;
    c.kdv_oncesi = kdv_oncesi;
    if (!best || c.oran > best->oran) best = c;
  }
  if (best) return *best;
  for (const TagSlot& s : kSlots) {
    double amount = tag_number(tags, s.amount).value_or(0.0);
    if (!(amount > 0)) continue;
    AltIskonto c;
    // An amount of 30 on 200 gives 15 percent and a factor of 0.85. Without a usable sub-total the
    // factor stays 1, so active() is false and detection goes on to the products.
    if (alt > 0.01) {
      c.oran = r6(amount / alt * 100);
      c.factor = r8(std::max(0.0, 1 - amount / alt));
    }
    c.tutar = amount;
    c.slot = s.slot == 0 ? 1 : s.slot;
    c.kdv_oncesi = kdv_oncesi;
    return c;
  }
  return {};
}

// A product's own stated discount rate; 0 when it states none.
double product_rate(const BeklemeProduct& p) {
  // Unlike line pricing, a first key that is 0 or unreadable also gives way to the second.
  for (std::string_view key : {"ISK_ORAN_1", "ISK_ORAN_ALT"}) {
    auto text = p.raw_value(key);
    double rate = text ? util::parse_number(*text).value_or(0.0) : 0.0;
    if (!(rate > 0)) continue;
    double q = p.miktari != 0 ? p.miktari : 1.0;
    double list = p.kpb_kdv_dahilfy > 0 ? p.kpb_kdv_dahilfy * q : 0.0;
    return normalize_isk_oran_percent(rate, list, product_line_total(p));
  }
  return 0.0;
}

AltIskonto discount_of_rate(double oran, double factor, double tutar) {
  AltIskonto d;
  d.oran = r6(oran);
  d.factor = r8(factor);
  d.tutar = tutar;
  d.slot = 1;
  return d;
}

}  // namespace

// The sources are tried in order: tags, a rate shared by the products, then the gap between total
// and gross. An active tagged discount ends the search, even when it is turned down.
AltIskonto detect_alt_iskonto(std::optional<double> row_toplam,
                              const std::vector<BeklemeProduct>& products,
                              std::optional<std::string_view> genel_blob) {
  double alt = compute_alt_haric(products);
  double gross = compute_toplam(products);
  double net = row_toplam.value_or(0.0);
  bool total_is_gross = net > 0 && std::fabs(net - gross) <= 0.05;

  AltIskonto tagged = from_tags(parse_genel_blob_tags(genel_blob), alt);
  if (tagged.active()) {
    // A total equal to the gross leaves no room for a document discount. Line discounts above 0.02
    // in sum also rule the tagged one out.
    if (total_is_gross || compute_list_haric(products) - alt > 0.02) return {};
    return tagged;
  }
  if (!products.empty()) {
    double lo = 0.0, hi = 0.0;
    bool all_rated = true;
    for (size_t i = 0; i < products.size(); ++i) {
      double r = product_rate(products[i]);
      all_rated = all_rated && r > 0.001;
      lo = i == 0 ? r : std::min(lo, r);
      hi = i == 0 ? r : std::max(hi, r);
    }
    // Rates of 10 and 10.03 count as one discount, and the lower is used. A single product without
    // a rate sends the search on to the totals.
    if (all_rated && hi - lo < 0.05) {
      if (total_is_gross) return {};
      return discount_of_rate(lo, 1 - lo / 100, alt != 0 ? alt * lo / 100 : 0.0);
    }
  }
  if (gross > 0.01 && net > 0 && net + 0.05 < gross) {
    double rate = (1 - net / gross) * 100;
    // Gross 200 and net 170 give a rate of 15 and a factor of 0.85. The clamp limits the reported
    // rate only, not the factor or the amount.
    return discount_of_rate(std::clamp(rate, 0.0, 99.99), net / gross,
                            alt != 0 ? alt * rate / 100 : 0.0);
  }
  return {};
}

}  // namespace qorvel::parser

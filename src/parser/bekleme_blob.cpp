/*
 * Rewrites the numbers of a KEY=number text for a new total and copies the other characters as
 * they stand. collect_pairs records where each usable number lies; one pass over the pairs works
 * out how much was paid, and a second picks each replacement by key class and value. Pair offsets
 * refer to the input, so the result is joined from input slices in order.
 */
#include "parser/bekleme_blob.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "parser/scan.h"
#include "util/numbers.h"

namespace qorvel::parser {

namespace {

enum class KeyClass { kTotal, kRemaining, kPaid, kOther };

bool one_of(std::string_view key, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), key) != names.end();
}

// Compares whole names, so the key must already be upper-cased, as collect_pairs leaves it.
// ODENEN_TUTAR is kOther here, yet scaled_key still catches it by its ending.
KeyClass classify(std::string_view key) {
  if (one_of(key, {"TOPLAM", "KPB_TOPLAM", "GENEL_TOPLAM"})) return KeyClass::kTotal;
  if (one_of(key, {"KALAN", "ODENECEK", "KALAN_TUTAR", "ODENECEK_TUTAR"}))
    return KeyClass::kRemaining;
  if (one_of(key, {"KART", "KREDI", "NAKIT", "TUTAR", "ALINAN", "KPB_BTUT", "TAHSILAT",
                   "KPB_TUTAR", "ODEME_TUTAR", "TAHSILAT_TUTAR"}))
    return KeyClass::kPaid;
  return KeyClass::kOther;
}

struct Pair {
  std::string key;          // upper-cased
  size_t num_begin, num_end;  // the number as written
  double value;
};

size_t digits_from(std::string_view s, size_t i) {
  while (i < s.size() && scan::is_digit(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// End of a number [-+]?d+([.,]d+)?([eE][-+]?d+)? starting at i; i when none.
size_t number_end(std::string_view s, size_t i) {
  size_t p = i;
  if (p < s.size() && (s[p] == '-' || s[p] == '+')) ++p;
  size_t e = digits_from(s, p);
  if (e == p) return i;
  // A separator counts only when a digit follows: "12," ends after the 2 and the comma stays in
  // the text.
  if (e + 1 < s.size() && (s[e] == '.' || s[e] == ',')) {
    size_t f = digits_from(s, e + 1);
    if (f > e + 1) e = f;
  }
  if (e < s.size() && (s[e] == 'e' || s[e] == 'E')) {
    size_t x = e + 1;
    if (x < s.size() && (s[x] == '-' || s[x] == '+')) ++x;
    size_t f = digits_from(s, x);
    if (f > x) e = f;
  }
  return e;
}

// Pairs [^B]KEY=number from left to right, as a left-most-first scan finds
// them; a "^B" before a key stays outside it.
std::vector<Pair> collect_pairs(std::string_view s) {
  std::vector<Pair> pairs;
  size_t bound = 0;  // a key never reaches back into an earlier pair
  for (size_t eq = s.find('='); eq != std::string_view::npos; eq = s.find('=', eq + 1)) {
    size_t k = eq;
    while (k > bound && scan::is_key_char(static_cast<unsigned char>(s[k - 1]))) --k;
    if (k > bound && s[k - 1] == '^' && s[k] == 'B' && k + 1 < eq) ++k;
    size_t end = number_end(s, eq + 1);
    if (k == eq || end == eq + 1) continue;
    std::optional<double> v = util::parse_number(s.substr(eq + 1, end - eq - 1));
    if (!v) continue;  // beyond the range of a double: left as written
    std::string key(s.substr(k, eq - k));
    for (char& c : key) c = scan::ascii_upper(c);
    pairs.push_back({std::move(key), eq + 1, end, *v});
    bound = end;
    if (end > eq + 1) eq = end - 1;
  }
  return pairs;
}

// The tolerance is 0.02 up to a total of 20 and a thousandth of the total above: 0.1 for 100. A
// total of zero or less matches nothing.
bool matches(double v, double total) {
  return total > 0 && std::fabs(v - total) <= std::max(0.02, total * 0.001);
}

bool scaled_key(std::string_view key) {
  return key.ends_with("_TUTAR") || key.ends_with("_TOPLAM") ||
         key.find("KALAN") != std::string_view::npos;
}

}  // namespace

std::optional<std::string> adjust_blob_totals(std::optional<std::string_view> text,
                                              double old_total, double new_total) {
  if (!text) return std::nullopt;
  std::string_view s = *text;
  // The negated comparisons also send NaN totals this way, so the text comes back unchanged.
  if (scan::is_blank(s) || !(old_total > 0) || !(std::fabs(old_total - new_total) >= 0.001))
    return std::string(s);
  std::vector<Pair> pairs = collect_pairs(s);
  double transferred = std::max(0.0, util::round_to(old_total - new_total, 6));
  double paid = 0.0;
  std::optional<double> last_remaining;
  for (const Pair& p : pairs) {
    KeyClass c = classify(p.key);
    if (c == KeyClass::kPaid) paid += p.value;
    if (c == KeyClass::kRemaining) last_remaining = p.value;
  }
  // The last remaining amount can reveal a payment no key names: with an old total of 100,
  // KALAN=70 alone gives 30 paid.
  if (last_remaining) paid = std::max(paid, std::max(0.0, old_total - *last_remaining));
  // What left the record uses up the payment first. Going from 100 to 60 with 50 paid, 40 is used
  // up, so paid_left is 10 and due is 50.
  double paid_left =
      std::min(new_total, std::max(0.0, util::round_to(paid - transferred, 6)));
  double due = std::max(0.0, util::round_to(new_total - paid_left, 6));
  double ratio = paid > 0.001 ? paid_left / paid : 0.0;

  std::string out;
  out.reserve(s.size() + 16);
  size_t copied = 0;
  for (const Pair& p : pairs) {
    KeyClass c = classify(p.key);
    std::optional<double> v;
    if (c == KeyClass::kPaid) {
      // One number holding the whole payment becomes paid_left directly. Part payments shrink by
      // the ratio: KART=30 and NAKIT=20 become 6 and 4 when 10 of 50 is left.
      if (matches(p.value, paid) || matches(p.value, old_total)) v = paid_left;
      else if (paid > 0.001) v = util::round_to(p.value * ratio, 6);
    } else if (c == KeyClass::kTotal || matches(p.value, old_total)) {
      v = new_total;
    } else if (c == KeyClass::kRemaining) {
      v = due;
    } else if (scaled_key(p.key)) {
      v = p.value * new_total / old_total;
    }
    // A skipped pair does not advance copied, so its text goes out unchanged with the next slice.
    if (!v || !std::isfinite(*v)) continue;
    out.append(s.substr(copied, p.num_begin - copied)).append(util::decimal_text(*v, 6));
    copied = p.num_end;
  }
  out.append(s.substr(copied));
  return out;
}

}  // namespace qorvel::parser

#include "util/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "util/text.h"

namespace qorvel::util {

double round_to(double v, int ndigits) {
  if (!std::isfinite(v)) return v;
  if (ndigits < 0) ndigits = 0;
  if (ndigits > 17) ndigits = 17;
  // to_chars with a precision rounds the exact binary value, ties to even.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, ndigits);
  if (res.ec != std::errc()) return v;
  double out = 0.0;
  std::from_chars(buf, res.ptr, out);
  if (out == 0.0) out = 0.0;  // no "-0"
  return out;
}

namespace {

std::string strip_zeros(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// For a number that from_chars found out of range: true when it is tiny
// (rounds to zero), false when it is huge. Decided by the decimal exponent of
// its first significant digit, which lies far beyond +-300 in either case.
bool below_double_range(const char* p, const char* last) {
  if (p != last && (*p == '-' || *p == '+')) ++p;
  long long lead = 0;  // the first significant digit stands at 10^(lead - 1)
  bool significant = false, fraction = false;
  for (; p != last && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      fraction = true;
    } else if (significant) {
      if (!fraction) ++lead;
    } else if (*p != '0') {
      significant = true;
      if (!fraction) ++lead;
    } else if (fraction) {
      --lead;
    }
  }
  long long exponent = 0;
  if (p != last) {
    ++p;
    bool negative = p != last && *p == '-';
    if (p != last && (*p == '-' || *p == '+')) ++p;
    for (; p != last && exponent < 1000000000; ++p) exponent = exponent * 10 + (*p - '0');
    if (negative) exponent = -exponent;
  }
  return lead + exponent <= 0;
}

}  // namespace

std::string fixed_text(double v, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 17) decimals = 17;
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, res.ptr);
}

std::string format_money(double v) {
  if (!std::isfinite(v)) v = 0.0;
  double r = round_to(v, 2);
  std::string s = fixed_text(std::fabs(r), 2);
  auto dot = s.find('.');
  std::string int_part = s.substr(0, dot);
  std::string frac = s.substr(dot + 1);
  std::string grouped;
  int count = 0;
  for (auto it = int_part.rbegin(); it != int_part.rend(); ++it) {
    if (count && count % 3 == 0) grouped.insert(grouped.begin(), '.');
    grouped.insert(grouped.begin(), *it);
    ++count;
  }
  return (r < 0 ? "-" : "") + grouped + "," + frac;
}

std::string format_qty(double v) {
  if (!std::isfinite(v)) v = 0.0;
  double nearest = std::round(v);
  if (std::fabs(v - nearest) <= 1e-9) return strip_zeros(fixed_text(nearest, 0));
  return strip_zeros(fixed_text(round_to(v, 3), 3));
}

std::string format_rate(double v) {
  if (!std::isfinite(v)) v = 0.0;
  return strip_zeros(fixed_text(round_to(v, 4), 4));
}

std::string float_text(double v) {
  // Fixed notation without a precision gives the shortest digits that read
  // back the same; the widest double (about 1.8e308 or 5e-324) needs ~330.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

std::string decimal_text(double v, int max_decimals) {
  if (!std::isfinite(v)) v = 0.0;
  return strip_zeros(fixed_text(round_to(v, max_decimals), max_decimals));
}

std::optional<double> parse_number(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == ',') c = '.';
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  if (b < e && (static_cast<unsigned char>(s[b]) >= 0x80 || static_cast<unsigned char>(s[e - 1]) >= 0x80)) {
    s = trim(std::string_view(s).substr(b, e - b));  // other Unicode white space, rare
    b = 0;
    e = s.size();
  }
  if (b == e) return std::nullopt;
  const char* first = s.data() + b;
  const char* last = s.data() + e;
  if (*first == '+') {
    ++first;
    if (first == last || *first == '-' || *first == '+') return std::nullopt;
  }
  double out = 0.0;
  auto res = std::from_chars(first, last, out, std::chars_format::general);
  if (res.ptr != last) return std::nullopt;
  if (res.ec == std::errc::result_out_of_range) {
    // Too small for a double reads as the nearest one, a signed zero; only
    // numbers too large for one are unreadable.
    if (!below_double_range(first, last)) return std::nullopt;
    out = *first == '-' ? -0.0 : 0.0;
  } else if (res.ec != std::errc()) {
    return std::nullopt;
  }
  // "inf" and "nan" are read by from_chars; money never takes them.
  if (!std::isfinite(out)) return std::nullopt;
  return out;
}

}  // namespace qorvel::util

/*
 * Converts stored database values to numbers and text. Each conversion tests which type the
 * variant holds and passes decimals and dates to their own formatters. The numeric conversions do
 * not throw on unsuitable content: nulls, dates, bytes and texts that are no number give the
 * caller's default. as_int reads whole-number texts itself and sends fractions through as_double.
 */
#include "db/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::db {

double Decimal::to_double() const { return static_cast<double>(unscaled) * std::pow(10.0, scale); }

std::string Decimal::to_text() const {
  if (scale >= 0) {
    std::string s = std::to_string(unscaled);
    // 12 with scale 2 becomes "1200", while zero stays "0" and not "000".
    if (unscaled != 0) s.append(static_cast<size_t>(scale), '0');
    return s;
  }
  bool neg = unscaled < 0;
  // Negating the smallest int64_t would overflow, so one is added before the sign change and again
  // after it, in unsigned arithmetic.
  uint64_t mag = neg ? static_cast<uint64_t>(-(unscaled + 1)) + 1 : static_cast<uint64_t>(unscaled);
  std::string digits = std::to_string(mag);
  size_t frac = static_cast<size_t>(-scale);
  // Zeros are put in front until one digit is left before the point: 5 with scale -2 becomes "005"
  // and then "0.05".
  if (digits.size() <= frac) digits = std::string(frac - digits.size() + 1, '0') + digits;
  const size_t int_len = digits.size() - frac;
  return (neg ? "-" : "") + digits.substr(0, int_len) + '.' + digits.substr(int_len);
}

bool Value::is_number() const {
  return is<int64_t>() || is<double>() || is<Decimal>() || is<bool>();
}

double Value::as_double(double def) const {
  if (is<int64_t>()) return static_cast<double>(get<int64_t>());
  if (is<double>()) return get<double>();
  if (is<Decimal>()) return get<Decimal>().to_double();
  if (is<bool>()) return get<bool>() ? 1.0 : 0.0;
  if (is<std::string>()) return util::parse_number(get<std::string>()).value_or(def);
  return def;
}

int64_t Value::as_int(int64_t def) const {
  if (is<int64_t>()) return get<int64_t>();
  if (is<bool>()) return get<bool>() ? 1 : 0;
  if (is<std::string>()) {
    // Whole numbers in full: through a double they would lose digits past 2^53.
    std::string t = util::trim(get<std::string>());
    // from_chars takes no plus sign, so it is stepped over. The last test below then refuses
    // "+-5", which would otherwise read as -5.
    const char* first = t.data() + (t.starts_with('+') ? 1 : 0);
    const char* last = t.data() + t.size();
    int64_t n = 0;
    auto [end, ec] = std::from_chars(first, last, n);
    if (ec == std::errc() && end == last && first != last && !(first > t.data() && *first == '-')) return n;
  }
  if (is<double>() || is<Decimal>() || is<std::string>()) {
    double d = as_double(std::nan(""));
    // llround has no defined result outside the int64_t range, so the limit sits just below its
    // end at about 9.22e18. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (std::isnan(d) || std::fabs(d) > 9.2e18) return def;
    return static_cast<int64_t>(std::llround(d));
  }
  return def;
}

std::string date_text(const Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// Microseconds are left out, so two times within the same second give the same text.
std::string datetime_text(const DateTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

std::string Value::as_text() const {
  if (is_null()) return "";
  if (is<std::string>()) return get<std::string>();
  if (is<int64_t>()) return std::to_string(get<int64_t>());
  if (is<double>()) return util::float_text(get<double>());
  if (is<Decimal>()) return get<Decimal>().to_text();
  if (is<Bytes>()) return get<Bytes>().data;
  if (is<Date>()) return date_text(get<Date>());
  if (is<DateTime>()) return datetime_text(get<DateTime>());
  if (is<bool>()) return get<bool>() ? "1" : "0";
  return "";
}

std::optional<std::string> Value::as_opt_text() const {
  if (is_null()) return std::nullopt;
  return as_text();
}

}  // namespace qorvel::db

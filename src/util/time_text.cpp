/*
 * Rearranges a stored date or time stamp by fixed character positions, checking digits and
 * separators but not whether the month, day or hour exists.
 */
#include "util/time_text.h"

namespace qorvel::util {

namespace {

bool digits_at(const std::string& s, size_t from, size_t n) {
  if (s.size() < from + n) return false;
  for (size_t i = from; i < from + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

}  // namespace

std::string display_timestamp(const std::string& s) {
  const bool date = digits_at(s, 0, 4) && s.size() >= 10 && s[4] == '-' && digits_at(s, 5, 2) && s[7] == '-' &&
                    digits_at(s, 8, 2);
  if (!date) return s;
  const std::string day = s.substr(8, 2) + "." + s.substr(5, 2) + "." + s.substr(0, 4);
  if (s.size() == 10) return day;
  // Anything after the minutes is dropped unchecked; if the time part does not match, the whole
  // input is returned, not just the day.
  const bool time = s.size() >= 16 && (s[10] == 'T' || s[10] == ' ') && digits_at(s, 11, 2) && s[13] == ':' &&
                    digits_at(s, 14, 2);
  return time ? day + " " + s.substr(11, 5) : s;
}

}  // namespace qorvel::util

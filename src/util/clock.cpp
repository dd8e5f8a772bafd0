/*
 * Reads the system's local time into a LocalTime and turns such values into fixed-width,
 * zero-padded text. The formatters work only from the value passed in and never ask the clock.
 */
#include "util/clock.h"

#include <cstdio>
#include <ctime>

namespace qorvel::util {

LocalTime SystemClock::now() const {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // struct tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

const Clock& system_clock() {
  static const SystemClock clock;
  return clock;
}

namespace {
// The six fields are passed in a fixed order, so a pattern must take them as ints from the year
// on.
std::string fmt(const char* pattern, const LocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}
}  // namespace

std::string iso_timestamp(const LocalTime& t) { return fmt("%04d-%02d-%02dT%02d:%02d:%02d", t); }
std::string file_timestamp(const LocalTime& t) { return fmt("%04d%02d%02d_%02d%02d%02d", t); }
std::string month_key(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d", t.year, t.month);
  return buf;
}
std::string iso_date(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

}  // namespace qorvel::util

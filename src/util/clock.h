#pragma once
// Local time stamps. The clock is injected so that time stamps, file names and
// month folders are testable.
#include <functional>
#include <string>

namespace qorvel::util {

struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() const = 0;
};

class SystemClock : public Clock {
 public:
  LocalTime now() const override;
};

// A clock that always answers the same time; tests move it by hand.
class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalTime t) : t_(t) {}
  LocalTime now() const override { return t_; }
  void set(LocalTime t) { t_ = t; }

 private:
  LocalTime t_;
};

const Clock& system_clock();

std::string iso_timestamp(const LocalTime& t);   // YYYY-MM-DDTHH:MM:SS
std::string file_timestamp(const LocalTime& t);  // YYYYMMDD_HHMMSS
std::string month_key(const LocalTime& t);       // YYYY-MM
std::string iso_date(const LocalTime& t);        // YYYY-MM-DD

}  // namespace qorvel::util

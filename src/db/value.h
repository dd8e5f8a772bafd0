#pragma once
// Database values as both connection layers hand them over.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qorvel::db {

struct Null {
  bool operator==(const Null&) const = default;
};

// Fixed-point number: value = unscaled * 10^scale (scale <= 0, as Firebird reports it).
struct Decimal {
  int64_t unscaled = 0;
  int scale = 0;
  double to_double() const;
  std::string to_text() const;  // "123.45", exact
  bool operator==(const Decimal&) const = default;
};

struct Bytes {
  std::string data;
  bool operator==(const Bytes&) const = default;
};

struct Date {
  int year = 1970, month = 1, day = 1;
  bool operator==(const Date&) const = default;
};

struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int microsecond = 0;
  bool operator==(const DateTime&) const = default;
};

class Value {
 public:
  using Variant = std::variant<Null, int64_t, double, Decimal, std::string, Bytes, Date, DateTime, bool>;

  Value() = default;
  Value(Null) {}
  Value(int v) : v_(static_cast<int64_t>(v)) {}
  Value(long v) : v_(static_cast<int64_t>(v)) {}
  Value(long long v) : v_(static_cast<int64_t>(v)) {}
  Value(double v) : v_(v) {}
  Value(Decimal v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(Bytes v) : v_(std::move(v)) {}
  Value(Date v) : v_(v) {}
  Value(DateTime v) : v_(v) {}
  Value(bool v) : v_(v) {}
  template <class T>
  Value(const std::optional<T>& o) {
    if (o) *this = Value(*o);
  }

  bool is_null() const { return std::holds_alternative<Null>(v_); }
  bool is_text() const { return std::holds_alternative<std::string>(v_); }
  bool is_number() const;  // integer, double, decimal or boolean
  template <class T>
  bool is() const { return std::holds_alternative<T>(v_); }
  template <class T>
  const T& get() const { return std::get<T>(v_); }

  // Lenient conversions: null gives the default, texts are parsed.
  double as_double(double def = 0.0) const;
  int64_t as_int(int64_t def = 0) const;
  std::string as_text() const;  // null -> ""; numbers in their shortest text; dates ISO
  std::optional<std::string> as_opt_text() const;

  const Variant& variant() const { return v_; }
  Variant& variant() { return v_; }  // lets large texts be moved out instead of copied
  bool operator==(const Value& o) const { return v_ == o.v_; }

 private:
  Variant v_;
};

using Row = std::vector<Value>;
using Params = std::vector<Value>;

// Text of a date-time as the records show it: "YYYY-MM-DD HH:MM:SS" ("YYYY-MM-DD" for a date).
std::string date_text(const Date& d);
std::string datetime_text(const DateTime& t);

}  // namespace qorvel::db

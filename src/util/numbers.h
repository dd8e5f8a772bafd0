#pragma once
// Exact decimal rounding and the display formats shared by every window.
#include <optional>
#include <string>
#include <string_view>

namespace qorvel::util {

// Nearest multiple of 10^-ndigits to the exact binary value of v, ties to even
// (2.675 -> 2.67, 0.125 -> 0.12, -2.5 -> -2). Non-finite values pass through.
double round_to(double v, int ndigits);

// Money: two decimals, "." between thousands, "," before decimals: 1.240,50.
std::string format_money(double v);
// Quantity: a whole number when within 1e-9 of one, else at most three decimals.
std::string format_qty(double v);
// Short VAT rate: 18, 12.5, 0.5.
std::string format_rate(double v);
// Shortest plain decimal text that reads back as the same double: never an
// exponent ("100000", "12.5", "0.1", "0.0001"). Locale-independent.
std::string float_text(double v);
// Exactly `decimals` decimals with a point, whatever the C locale says
// ("12.50"); rounds the exact binary value, ties to even.
std::string fixed_text(double v, int decimals);
// Plain positional decimal text without exponent, at most `max_decimals`
// decimals, trailing zeros dropped ("12.5", "100", "0.000001").
std::string decimal_text(double v, int max_decimals = 6);

// Reads a decimal number: optional sign, fraction and exponent, surrounding
// white space allowed, "," taken as ".". Absent when unreadable or not finite.
std::optional<double> parse_number(std::string_view text);

}  // namespace qorvel::util

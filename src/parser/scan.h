#pragma once
// Byte-level scanning shared by the readers of the POS texts. White space is
// the Unicode White_Space set; invalid UTF-8 is never white space.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qorvel::parser::scan {

constexpr bool is_key_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
constexpr bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

size_t space_at_slow(std::string_view s, size_t pos);
size_t space_before_slow(std::string_view s, size_t pos);

// Length of the white-space character starting at pos, 0 when there is none.
inline size_t space_at(std::string_view s, size_t pos) {
  if (pos >= s.size()) return 0;
  auto c = static_cast<unsigned char>(s[pos]);
  return c < 0x80 ? (is_ascii_space(c) ? 1 : 0) : space_at_slow(s, pos);
}
// Length of the white-space character ending right before pos, 0 when none.
inline size_t space_before(std::string_view s, size_t pos) {
  if (pos == 0 || pos > s.size()) return 0;
  auto c = static_cast<unsigned char>(s[pos - 1]);
  return c < 0x80 ? (is_ascii_space(c) ? 1 : 0) : space_before_slow(s, pos);
}
// Removes white space at both ends.
inline std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e) {
    size_t n = space_at(s, b);
    if (n == 0 || b + n > e) break;
    b += n;
  }
  while (e > b) {
    size_t n = space_before(s, e);
    if (n == 0 || e - n < b) break;
    e -= n;
  }
  return s.substr(b, e - b);
}
bool is_blank(std::string_view s);

// In a product list 0x02 and "^B" read as one space each. A "^" followed by
// "B" is always such a pair: the pattern cannot overlap itself.
inline size_t separator_at(std::string_view s, size_t pos) {
  if (pos >= s.size()) return 0;
  if (s[pos] == '\x02') return 1;
  return s[pos] == '^' && pos + 1 < s.size() && s[pos + 1] == 'B' ? 2 : 0;
}
inline size_t separator_before(std::string_view s, size_t pos) {
  if (pos == 0 || pos > s.size()) return 0;
  if (s[pos - 1] == '\x02') return 1;
  return pos >= 2 && s[pos - 2] == '^' && s[pos - 1] == 'B' ? 2 : 0;
}
// trim() that also removes 0x02 and "^B".
inline std::string_view trim_list(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e) {
    size_t n = separator_at(s, b);
    if (n == 0) n = space_at(s, b);
    if (n == 0 || b + n > e) break;
    b += n;
  }
  while (e > b) {
    size_t n = separator_before(s, e);
    if (n == 0) n = space_before(s, e);
    if (n == 0 || e - n < b) break;
    e -= n;
  }
  return s.substr(b, e - b);
}

// trim_list() with ASCII edges, the usual case, trimmed in line; only an edge
// byte above 0x7F takes the full trim.
inline std::string_view trim_value(std::string_view v) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(v[i]); };
  size_t b = 0, e = v.size();
  while (b < e) {
    if (is_ascii_space(at(b)) || at(b) == 0x02) ++b;
    else if (at(b) == '^' && b + 1 < e && at(b + 1) == 'B') b += 2;
    else break;
  }
  while (e > b) {
    if (is_ascii_space(at(e - 1)) || at(e - 1) == 0x02) --e;
    else if (e - b >= 2 && at(e - 1) == 'B' && at(e - 2) == '^') e -= 2;
    else break;
  }
  v = v.substr(b, e - b);
  if (v.empty() || (at(0) < 0x80 && at(v.size() - 1) < 0x80)) return v;
  return trim_list(v);
}

// Position of the next marker "[RecNoN]" (any letter case) at or after from,
// npos when none; digits receives N as written and end the position after "]".
struct Marker {
  size_t pos = std::string_view::npos;
  size_t end = 0;
  std::string_view digits;
  // N in full; absent when it lies beyond the 64-bit range.
  std::optional<int64_t> value() const;
  // N, or the largest 64-bit number for a marker beyond that range.
  int64_t number() const;
};
Marker find_marker(std::string_view s, size_t from);

}  // namespace qorvel::parser::scan

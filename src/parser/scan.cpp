/*
 * Recognises multi-byte white space and finds record markers in raw text. The inline helpers of
 * the header handle ASCII themselves and come here only for bytes from 0x80 up. Malformed
 * sequences decode to 0, which is no space character, so trimming stops at them.
 */
#include "parser/scan.h"

#include <cstdint>
#include <cstring>

namespace qorvel::parser::scan {

namespace {

// Multi-byte members of White_Space: U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_space_code_point(char32_t c) {
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the two- or three-byte sequence at pos; 0 when it is not one.
char32_t decode_at(std::string_view s, size_t pos, size_t len) {
  if (pos + len > s.size()) return 0;
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  if (len == 2) {
    if ((b(0) & 0xE0) != 0xC0 || !is_cont(b(1))) return 0;
    char32_t c = (char32_t(b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    // An overlong form is refused: C1 A0 would give 0x60, which belongs in one byte. C2 A0 gives
    // 0xA0 and passes.
    return c >= 0x80 ? c : 0;
  }
  if ((b(0) & 0xF0) != 0xE0 || !is_cont(b(1)) || !is_cont(b(2))) return 0;
  char32_t c = (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return c >= 0x800 ? c : 0;
}

// Only a is folded, so the second text must already be lower case.
bool iequal_ascii(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

size_t space_at_slow(std::string_view s, size_t pos) {
  for (size_t len : {size_t{2}, size_t{3}})
    if (char32_t cp = decode_at(s, pos, len); cp && is_space_code_point(cp)) return len;
  return 0;
}

size_t space_before_slow(std::string_view s, size_t pos) {
  // Steps back 2 or 3 bytes and accepts only a character that ends exactly at pos.
  for (size_t len : {size_t{2}, size_t{3}})
    if (pos >= len && space_at(s, pos - len) == len) return len;
  return 0;
}

bool is_blank(std::string_view s) { return trim(s).empty(); }

std::optional<int64_t> Marker::value() const {
  int64_t n = 0;
  for (char c : digits) {
    // Tested before multiplying, so n never overflows; the digits must be 0 to 9, as find_marker
    // supplies them.
    if (n > (INT64_MAX - (c - '0')) / 10) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

int64_t Marker::number() const { return value().value_or(INT64_MAX); }

Marker find_marker(std::string_view s, size_t from) {
  const char* base = s.data();
  while (from < s.size()) {
    const void* hit = std::memchr(base + from, '[', s.size() - from);
    if (!hit) break;
    size_t p = static_cast<size_t>(static_cast<const char*>(hit) - base);
    // Moving past this bracket first makes a rejected candidate resume the search behind it.
    from = p + 1;
    // The shortest marker, such as "[RecNo1]", has 8 bytes.
    if (s.size() - p < 8 || !iequal_ascii(s.substr(p + 1, 5), "recno")) continue;
    size_t d = p + 6, e = d;
    while (e < s.size() && is_digit(static_cast<unsigned char>(s[e]))) ++e;
    // At least one digit and a closing bracket directly after are required. "[RecNo12]" at 0 gives
    // d = 6, e = 8 and an end of 9.
    if (e == d || e >= s.size() || s[e] != ']') continue;
    return {p, e + 1, s.substr(d, e - d)};
  }
  return {};
}

}  // namespace qorvel::parser::scan

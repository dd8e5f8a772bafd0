#pragma once
// Byte-level scanning shared by the readers of the POS texts. White space is
// the Unicode White_Space set; invalid UTF-8 is never white space.
#include <cstddef>
#include <string_view>

namespace qorvel::parser::scan {

inline bool is_key_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Length of the white-space character starting at pos, 0 when there is none.
size_t space_at(std::string_view s, size_t pos);
// Length of the white-space character ending right before pos, 0 when none.
size_t space_before(std::string_view s, size_t pos);
// Removes white space at both ends.
std::string_view trim(std::string_view s);
bool is_blank(std::string_view s);

// Position of the next marker "[RecNoN]" (any letter case) at or after from,
// npos when none; digits receives N as written and end the position after "]".
struct Marker {
  size_t pos = std::string_view::npos;
  size_t end = 0;
  std::string_view digits;
  // N as a number; numbers beyond int read as the largest int.
  int number() const;
};
Marker find_marker(std::string_view s, size_t from);

}  // namespace qorvel::parser::scan

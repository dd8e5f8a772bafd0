#pragma once
// Unicode text helpers. Case rules never use a language: the Turkish dotted
// capital "İ" folds to "i" + U+0307 and so does not equal "i".
#include <string>
#include <string_view>
#include <vector>

namespace qorvel::util {

std::string casefold(std::string_view s);   // full Unicode case folding
std::string to_lower(std::string_view s);   // plain lower case, no language rules
std::string to_upper(std::string_view s);   // plain upper case, no language rules
bool casefold_equal(std::string_view a, std::string_view b);

// Removes Unicode white space at both ends.
std::string trim(std::string_view s);
// Removes every Unicode white-space character, wherever it stands.
std::string remove_white_space(std::string_view s);
// Removes only ASCII white space (what SQL TRIM and most POS fields mean).
std::string trim_ascii(std::string_view s);

bool is_valid_utf8(std::string_view bytes);
// Bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string utf8_replace_invalid(std::string_view bytes);
// Bytes as UTF-8, else Windows-1254, else Latin-1 (which always succeeds).
// A UTF-8 byte-order mark stays as U+FEFF.
std::string decode_bytes(std::string_view bytes);
// Windows-1254 bytes to UTF-8; false when a byte is one the code page leaves
// undefined (0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E).
bool decode_cp1254(std::string_view bytes, std::string& out);
std::string decode_latin1(std::string_view bytes);

// Number of Unicode code points; cut to at most n code points.
size_t utf8_length(std::string_view s);
std::string utf8_left(std::string_view s, size_t n);

bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);
std::vector<std::string> split(std::string_view s, char sep);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
std::string replace_all(std::string s, std::string_view from, std::string_view to);

}  // namespace qorvel::util

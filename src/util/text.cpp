/*
 * Converts, trims, cuts and splits text held as UTF-8 bytes. Case changes go through ICU's UTF-16
 * strings and back, while trimming and validity checks walk the code points in the bytes
 * themselves, and counting looks only at the bytes that start a character. decode_bytes takes
 * bytes of unknown encoding and tries the decoders from the strictest to the one that accepts
 * everything. The functions share no state, so they can be called in any order.
 */
#include "util/text.h"

#include "util/turkish_case.h"

#include <cstring>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace qorvel::util {

namespace {

// Ill-formed bytes turn into U+FFFD here. utf8_replace_invalid relies on that, and the case
// functions replace them in the same way.
icu::UnicodeString from_utf8(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string to_utf8(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace

std::string casefold(std::string_view s) {
  icu::UnicodeString u = from_utf8(s);
  u.foldCase(U_FOLD_CASE_DEFAULT);
  return to_utf8(u);
}

std::string to_lower(std::string_view s) {
  icu::UnicodeString u = from_utf8(s);
  u.toLower(icu::Locale::getRoot());
  return to_utf8(u);
}

std::string to_lower_turkish(std::string_view s) {
  icu::UnicodeString u = from_utf8(s);
  u.toLower(icu::Locale("tr"));
  return to_utf8(u);
}

std::string to_upper_turkish(std::string_view s) {
  icu::UnicodeString u = from_utf8(s);
  u.toUpper(icu::Locale("tr"));
  return to_utf8(u);
}

std::string to_upper(std::string_view s) {
  icu::UnicodeString u = from_utf8(s);
  u.toUpper(icu::Locale::getRoot());
  return to_utf8(u);
}

bool casefold_equal(std::string_view a, std::string_view b) { return casefold(a) == casefold(b); }

std::string trim(std::string_view s) {
  size_t begin = 0, end = s.size();
  // Walk code points from the front.
  while (begin < end) {
    int32_t i = static_cast<int32_t>(begin);
    UChar32 c;
    U8_NEXT(s.data(), i, static_cast<int32_t>(end), c);
    // c is negative for an ill-formed sequence, so trimming stops there and the broken bytes stay
    // in the result.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = static_cast<size_t>(i);
  }
  while (end > begin) {
    int32_t i = static_cast<int32_t>(end);
    UChar32 c;
    U8_PREV(s.data(), static_cast<int32_t>(begin), i, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = static_cast<size_t>(i);
  }
  return std::string(s.substr(begin, end - begin));
}

std::string remove_white_space(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  int32_t i = 0, n = static_cast<int32_t>(s.size());
  while (i < n) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(s.data(), i, n, c);
    // Ill-formed sequences are not white space and are copied byte for byte.
    if (c < 0 || !u_isUWhiteSpace(c)) out.append(s.data() + start, static_cast<size_t>(i - start));
  }
  return out;
}

std::string trim_ascii(std::string_view s) {
  auto sp = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  size_t b = 0, e = s.size();
  while (b < e && sp(s[b])) ++b;
  while (e > b && sp(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

bool is_valid_utf8(std::string_view bytes) {
  int32_t i = 0, n = static_cast<int32_t>(bytes.size());
  while (i < n) {
    // Runs of ASCII, the bulk of real texts, are passed eight bytes at a time.
    uint64_t word;
    while (i + 8 <= n && (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080ULL) == 0)) i += 8;
    // The eight-byte steps may have ended exactly at n, and U8_NEXT needs at least one byte to
    // read.
    if (i >= n) break;
    UChar32 c;
    U8_NEXT(bytes.data(), i, n, c);
    if (c < 0) return false;
  }
  return true;
}

std::string utf8_replace_invalid(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return to_utf8(from_utf8(bytes));
}

bool decode_cp1254(std::string_view bytes, std::string& out) {
  // Bytes the code page leaves undefined; ICU would pass them as C1 controls.
  for (unsigned char c : bytes)
    if (c == 0x81 || c == 0x8D || c == 0x8E || c == 0x8F || c == 0x90 || c == 0x9D || c == 0x9E) return false;
  UErrorCode err = U_ZERO_ERROR;
  UConverter* conv = ucnv_open("windows-1254", &err);
  if (U_FAILURE(err)) return false;
  // With STOP an unmappable byte becomes an error; ICU's default would substitute U+FFFD and
  // report success. On failure out keeps its old value.
  ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  icu::UnicodeString u(bytes.data(), static_cast<int32_t>(bytes.size()), conv, err);
  ucnv_close(conv);
  if (U_FAILURE(err)) return false;
  out = to_utf8(u);
  return true;
}

std::string decode_latin1(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes 0xC3
      // 0xA9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string decode_bytes(std::string_view bytes) {
  // UTF-8 has to be tried first: most of its multi-byte sequences are also valid Windows-1254 and
  // would decode to wrong letters without any error.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  if (decode_cp1254(bytes, out)) return out;
  return decode_latin1(bytes);
}

size_t utf8_length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string utf8_left(std::string_view s, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // The cut falls just before the start of character n + 1, so no character is split. For
      // "Şeker" and n = 2 that is the "k" at byte 3, which gives "Şe".
      if (count == n) return std::string(s.substr(0, i));
      ++count;
    }
  }
  return std::string(s);
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Gives one part more than there are separators: "a,,b" has an empty middle part, and empty input
// gives one empty string.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  // An empty search text matches at every position, so the loop below would not end.
  if (from.empty()) return s;
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Continues after the inserted text, so replacing "a" with "aa" does not match its own output
    // again.
    pos += to.size();
  }
  return s;
}

}  // namespace qorvel::util

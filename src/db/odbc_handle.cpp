/*
 * Owns ODBC handles, converts text between UTF-8 and the driver manager's UTF-16, and turns failed
 * return codes into RuntimeError. An error travels from check() through diagnostics() and
 * each_record() to from_wide(), which makes the driver's text UTF-8. Malformed text does not throw
 * in either direction: the bad part becomes U+FFFD and the rest is kept.
 */
#include "db/odbc_handle.h"

#include <utility>

#include "util/errors.h"

namespace qorvel::db::odbc {

Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  SQLRETURN rc = SQLAllocHandle(type, parent, &h_);
  if (!succeeded(rc)) {
    // A failed allocation leaves no handle to ask, so the reason is read from the parent: the
    // environment for a connection, the connection for a statement. An environment has no parent
    // and gets the bare message.
    std::string why = parent != SQL_NULL_HANDLE
                          ? diagnostics(type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC, parent)
                          : std::string();
    h_ = SQL_NULL_HANDLE;
    throw RuntimeError("ODBC tanıtıcısı ayrılamadı" + (why.empty() ? std::string(".") : ": " + why));
  }
}

Handle::~Handle() { reset(); }

// The source is left null, so its destructor frees nothing and the handle is released once.
Handle::Handle(Handle&& o) noexcept : type_(o.type_), h_(std::exchange(o.h_, nullptr)) {}

Handle& Handle::operator=(Handle&& o) noexcept {
  // reset() frees the handle held so far; without this test a self-move would free the very handle
  // it should keep.
  if (this != &o) {
    reset();
    type_ = o.type_;
    h_ = std::exchange(o.h_, nullptr);
  }
  return *this;
}

void Handle::reset() {
  if (h_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, h_);
  h_ = SQL_NULL_HANDLE;
}

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Example: U+015F takes the two-byte form, 0xC0 | 5 and 0x80 | 0x1F, giving C5 9F.
void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one code point at s[i], advancing i; malformed input gives U+FFFD and one byte.
char32_t next_utf8(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length; 0 marks a stray continuation byte or an impossible
  // lead. A sequence running past the end is refused before its bytes are read.
  int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return kReplacement;
  }
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((cb & 0xC0) != 0x80) {
      // Skips the lead byte alone, so a good character behind it survives: C5 41 gives U+FFFD and
      // then "A".
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  // Smallest code point each length may carry. C0 80 decodes to 0, below 0x80, and is refused as
  // overlong; surrogates and values above U+10FFFF go the same way.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<size_t>(len);
  return c;
}
}  // namespace

WText to_wide(std::string_view utf8) {
  WText out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = next_utf8(utf8, i);
    if (c >= 0x10000) {
      // Above U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600, whose upper and lower ten
      // bits give D83D DE00.
      c -= 0x10000;
      out += static_cast<SQLWCHAR>(0xD800 + (c >> 10));
      out += static_cast<SQLWCHAR>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<SQLWCHAR>(c);
    }
  }
  return out;
}

std::string from_wide(const SQLWCHAR* s, size_t units) {
  std::string out;
  out.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    char32_t c = s[i];
    // Joins a high surrogate only with a low one inside the range; a lone half becomes U+FFFD, so
    // the result stays valid UTF-8.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    put_utf8(out, c);
  }
  return out;
}

namespace {
// Calls fn(state, message) for each diagnostic record.
template <class Fn>
void each_record(SQLSMALLINT type, SQLHANDLE h, Fn fn) {
  if (h == SQL_NULL_HANDLE) return;
  // ODBC numbers records from 1; the bound ends the loop even if a driver never reports the end.
  for (SQLSMALLINT rec = 1; rec < 50; ++rec) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    // Without a buffer this call only asks the length; the second fetches the text with one unit
    // more for the terminator, which the resize then cuts off.
    SQLRETURN rc = SQLGetDiagRecW(type, h, rec, state, &native, nullptr, 0, &len);
    if (rc == SQL_NO_DATA || !succeeded(rc)) break;
    WText msg(static_cast<size_t>(len) + 1, 0);
    rc = SQLGetDiagRecW(type, h, rec, state, &native, msg.data(), static_cast<SQLSMALLINT>(msg.size()), &len);
    if (!succeeded(rc)) break;
    msg.resize(std::min(static_cast<size_t>(len), msg.size() - 1));
    if (!fn(from_wide(state, 5), from_wide(msg))) break;
  }
}
}  // namespace

std::string diagnostics(SQLSMALLINT type, SQLHANDLE h) {
  std::string out;
  each_record(type, h, [&](const std::string& state, const std::string& msg) {
    if (!out.empty()) out += "; ";
    out += "[" + state + "] " + msg;
    return true;
  });
  return out;
}

std::string first_sqlstate(SQLSMALLINT type, SQLHANDLE h) {
  std::string out;
  each_record(type, h, [&](const std::string& state, const std::string&) {
    out = state;
    // Returning false stops after the first record; without records the state stays "".
    return false;
  });
  return out;
}

void check(SQLRETURN rc, const Handle& h, std::string_view what) {
  if (succeeded(rc)) return;
  std::string why = diagnostics(h.type(), h.get());
  // Some failures leave no record, such as an invalid handle, which then reads "ODBC hata kodu
  // -2".
  if (why.empty()) why = "ODBC hata kodu " + std::to_string(rc);
  throw RuntimeError(std::string(what) + ": " + why);
}

}  // namespace qorvel::db::odbc

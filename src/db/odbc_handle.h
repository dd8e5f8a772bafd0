#pragma once
// Thin RAII over ODBC handles, UTF-8 <-> UTF-16 for the wide ODBC calls, and
// diagnostic texts. Internal to the ODBC layer.
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>

namespace qorvel::db::odbc {

using WText = std::basic_string<SQLWCHAR>;

// Owns one ODBC handle and frees it once; movable, not copyable.
class Handle {
 public:
  Handle() = default;
  // Allocates a handle of `type` under `parent`; throws RuntimeError on failure.
  Handle(SQLSMALLINT type, SQLHANDLE parent);
  ~Handle();
  Handle(Handle&& o) noexcept;
  Handle& operator=(Handle&& o) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  SQLHANDLE get() const { return h_; }
  SQLSMALLINT type() const { return type_; }
  void reset();

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE h_ = SQL_NULL_HANDLE;
};

// Invalid UTF-8 bytes become U+FFFD; unpaired surrogates likewise.
WText to_wide(std::string_view utf8);
std::string from_wide(const SQLWCHAR* s, size_t units);
inline std::string from_wide(const WText& s) { return from_wide(s.data(), s.size()); }

// Every diagnostic record of a handle as "[SQLSTATE] message", joined by "; ".
std::string diagnostics(SQLSMALLINT type, SQLHANDLE h);
// SQLSTATE of the first diagnostic record, empty when none.
std::string first_sqlstate(SQLSMALLINT type, SQLHANDLE h);

inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Throws RuntimeError "<what>: <diagnostics>" unless rc succeeded.
void check(SQLRETURN rc, const Handle& h, std::string_view what);

}  // namespace qorvel::db::odbc

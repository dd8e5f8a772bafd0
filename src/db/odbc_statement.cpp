/*
 * Prepares one SQL text and runs it any number of times, returning each result fully read into
 * memory. For a run, every parameter is turned into a typed buffer plus the arguments that bind
 * it, and the buffers live in a local of execute because the driver reads them only during
 * SQLExecute. On the way back the described column type selects either a fixed-size read or a
 * chunked one for each cell. Every run starts by closing the old cursor and dropping the old
 * bindings, and ODBC failures surface as exceptions through check.
 */
#include "db/odbc_statement.h"

#include <cstring>
#include <deque>
#include <variant>

#include "util/errors.h"
#include "util/numbers.h"

namespace qorvel::db::odbc {

namespace {

// Longer texts go as the long type (nvarchar(max) / ntext on SQL Server).
constexpr SQLULEN kShortTextUnits = 4000;
// The two limits match the largest sized nvarchar and varbinary of SQL Server: 4000 UTF-16 units
// and 8000 bytes.
constexpr SQLULEN kShortBytes = 8000;
constexpr size_t kChunkBytes = 64 * 1024;

// Buffers of one execution; they must stay put until SQLExecute returns.
struct Bound {
  // Deques, because emplace_back at the end leaves existing elements where they are. A vector
  // would move them when it grows and leave the driver with dangling pointers.
  std::deque<WText> texts;
  // Shared by decimal texts and binary values.
  std::deque<std::string> narrow;
  std::deque<int64_t> ints;
  std::deque<double> doubles;
  std::deque<unsigned char> bits;
  std::deque<SQL_DATE_STRUCT> dates;
  std::deque<SQL_TIMESTAMP_STRUCT> stamps;
  // One entry per parameter, holding its byte length or SQL_NULL_DATA; the driver reads it through
  // the bound pointer at execution.
  std::deque<SQLLEN> lens;
};

// The SQLBindParameter arguments that depend on the value, in call order. The pointers lead into a
// Bound, which must outlive them.
struct BindArgs {
  SQLSMALLINT c_type;
  SQLSMALLINT sql_type;
  SQLULEN column_size;
  SQLSMALLINT digits;
  SQLPOINTER data;
  SQLLEN buffer_len;
  SQLLEN* len;
};

BindArgs describe(const Value& v, Bound& b) {
  SQLLEN& len = b.lens.emplace_back(0);
  return std::visit(
      [&](const auto& x) -> BindArgs {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Null>) {
          len = SQL_NULL_DATA;
          // A Null carries no type of its own, so it goes as a one-character VARCHAR; the
          // indicator alone makes it NULL and the data pointer is not needed.
          return {SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &len};
        } else if constexpr (std::is_same_v<T, int64_t>) {
          // For fixed-size C types the driver takes the length from the type, so the indicator can
          // stay 0.
          return {SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &b.ints.emplace_back(x), 0, &len};
        } else if constexpr (std::is_same_v<T, double>) {
          return {SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &b.doubles.emplace_back(x), 0, &len};
        } else if constexpr (std::is_same_v<T, bool>) {
          return {SQL_C_BIT, SQL_BIT, 1, 0, &b.bits.emplace_back(x ? 1 : 0), 0, &len};
        } else if constexpr (std::is_same_v<T, Decimal>) {
          // Sent as text so that the digits stay exact instead of passing through a double.
          std::string& s = b.narrow.emplace_back(x.to_text());
          len = static_cast<SQLLEN>(s.size());
          // Decimal's scale is a power of ten: unscaled 12345 with scale -2 is 123.45 and binds
          // with 2 decimal digits. A positive scale has no fraction and binds with 0.
          SQLSMALLINT scale = static_cast<SQLSMALLINT>(x.scale < 0 ? -x.scale : 0);
          return {SQL_C_CHAR, SQL_DECIMAL, 38, scale, s.data(), len, &len};
        } else if constexpr (std::is_same_v<T, std::string>) {
          WText& w = b.texts.emplace_back(to_wide(x));
          len = static_cast<SQLLEN>(w.size() * sizeof(SQLWCHAR));
          // A column size of 0 can be rejected as invalid, so an empty text claims 1. Its length
          // stays 0, so it still arrives as an empty text and not as NULL. Binary values below
          // follow the same rule.
          SQLULEN units = w.empty() ? 1 : w.size();
          SQLSMALLINT type = units > kShortTextUnits ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
          return {SQL_C_WCHAR, type, units, 0, w.data(), len, &len};
        } else if constexpr (std::is_same_v<T, Bytes>) {
          std::string& s = b.narrow.emplace_back(x.data);
          len = static_cast<SQLLEN>(s.size());
          SQLULEN size = s.empty() ? 1 : s.size();
          SQLSMALLINT type = size > kShortBytes ? SQL_LONGVARBINARY : SQL_VARBINARY;
          return {SQL_C_BINARY, type, size, 0, s.data(), len, &len};
        } else if constexpr (std::is_same_v<T, Date>) {
          SQL_DATE_STRUCT d{static_cast<SQLSMALLINT>(x.year), static_cast<SQLUSMALLINT>(x.month),
                            static_cast<SQLUSMALLINT>(x.day)};
          return {SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &b.dates.emplace_back(d), 0, &len};
        } else {
          // Milliseconds: what SQL Server's datetime keeps; finer parts make drivers refuse the value.
          SQL_TIMESTAMP_STRUCT t{static_cast<SQLSMALLINT>(x.year),   static_cast<SQLUSMALLINT>(x.month),
                                 static_cast<SQLUSMALLINT>(x.day),    static_cast<SQLUSMALLINT>(x.hour),
                                 static_cast<SQLUSMALLINT>(x.minute), static_cast<SQLUSMALLINT>(x.second),
                                 static_cast<SQLUINTEGER>(x.microsecond / 1000) * 1000000u};
          // The fraction field counts nanoseconds: 123456 microseconds are cut to 123 ms and sent
          // as 123000000. 23 is the length of "yyyy-mm-dd hh:mm:ss.fff", with 3 fraction digits.
          return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &b.stamps.emplace_back(t), 0, &len};
        }
      },
      v.variant());
}

// Reads a character or binary column whole, chunk by chunk. A full character
// chunk holds the buffer less its terminating NUL.
template <class Unit>
bool read_long(SQLHSTMT st, SQLUSMALLINT col, SQLSMALLINT c_type, std::basic_string<Unit>& out,
               const Handle& h) {
  const size_t nul = c_type == SQL_C_BINARY ? 0 : sizeof(Unit);
  std::basic_string<Unit> buf(kChunkBytes / sizeof(Unit), Unit{});
  out.clear();
  for (;;) {
    SQLLEN ind = 0;
    // Repeated calls for the same column continue where the last one stopped, which is what lets
    // the loop collect the pieces.
    SQLRETURN rc = SQLGetData(st, col, c_type, buf.data(), static_cast<SQLLEN>(kChunkBytes), &ind);
    if (rc == SQL_NO_DATA) return true;
    // A truncated chunk reports SQL_SUCCESS_WITH_INFO, which check accepts.
    check(rc, h, "ODBC sütun okunamadı");
    if (ind == SQL_NULL_DATA) return false;
    const size_t room = kChunkBytes - nul;
    // ind is the byte count left before this call, not the count copied. With two-byte units,
    // 100000 bytes give 65534 first (32767 units), then ind is 34466 and the last 17233 units are
    // added. SQL_NO_TOTAL is negative and must be ruled out before the cast.
    if (ind != SQL_NO_TOTAL && static_cast<size_t>(ind) <= room) {
      out.append(buf.data(), static_cast<size_t>(ind) / sizeof(Unit));
      return true;
    }
    out.append(buf.data(), room / sizeof(Unit));  // truncated chunk: more follows
  }
}

// Returns false for NULL and then leaves out without a meaningful value, so callers must test the
// result first.
template <class T>
bool read_fixed(SQLHSTMT st, SQLUSMALLINT col, SQLSMALLINT c_type, T& out, const Handle& h) {
  SQLLEN ind = 0;
  check(SQLGetData(st, col, c_type, &out, sizeof(T), &ind), h, "ODBC sütun okunamadı");
  return ind != SQL_NULL_DATA;
}

// "123.45" or "-0.5" → Decimal; too many digits → double.
Value decimal_value(const std::string& s) {
  Decimal d;
  bool neg = false;
  bool frac = false;
  int digits = 0;
  int64_t acc = 0;
  for (char c : s) {
    if (c == '-') {
      neg = true;
    } else if (c == '.' || c == ',') {
      frac = true;
    } else if (c >= '0' && c <= '9') {
      // Eighteen digits always fit in int64_t, so acc cannot overflow. Leading zeros count towards
      // the limit too.
      if (++digits > 18) {
        // Beyond 64-bit digits: a double, read without the C locale's decimal mark.
        std::optional<double> v = util::parse_number(s);
        // If the number parser refuses the text as well, it is returned unchanged as a string.
        return v ? Value(*v) : Value(s);
      }
      acc = acc * 10 + (c - '0');
      // "-12.50" ends with acc 1250 and scale -2, then the sign makes it -1250; trailing zeros are
      // kept.
      if (frac) --d.scale;
    } else if (c != '+' && c != ' ') {
      return Value(s);
    }
  }
  d.unscaled = neg ? -acc : acc;
  return Value(d);
}

// Some drivers allow SQLGetData only in ascending column order, so the cells of a row must be read
// from left to right.
Value read_value(SQLHSTMT st, SQLUSMALLINT col, SQLSMALLINT type, const Handle& h) {
  switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
      // The driver widens the smaller integer types, so one buffer serves all four.
      int64_t v = 0;
      return read_fixed(st, col, SQL_C_SBIGINT, v, h) ? Value(static_cast<long long>(v)) : Value();
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
      double v = 0;
      return read_fixed(st, col, SQL_C_DOUBLE, v, h) ? Value(v) : Value();
    }
    case SQL_BIT: {
      unsigned char v = 0;
      return read_fixed(st, col, SQL_C_BIT, v, h) ? Value(v != 0) : Value();
    }
    case SQL_TYPE_DATE: {
      SQL_DATE_STRUCT d{};
      if (!read_fixed(st, col, SQL_C_TYPE_DATE, d, h)) return Value();
      return Value(Date{d.year, d.month, d.day});
    }
    case SQL_TYPE_TIMESTAMP: {
      SQL_TIMESTAMP_STRUCT t{};
      if (!read_fixed(st, col, SQL_C_TYPE_TIMESTAMP, t, h)) return Value();
      // Nanoseconds to microseconds: 123000000 becomes 123000.
      return Value(DateTime{t.year, t.month, t.day, t.hour, t.minute, t.second,
                            static_cast<int>(t.fraction / 1000)});
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: {
      std::string bytes;
      return read_long(st, col, SQL_C_BINARY, bytes, h) ? Value(Bytes{std::move(bytes)}) : Value();
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
      std::string text;
      if (!read_long(st, col, SQL_C_CHAR, text, h)) return Value();
      return decimal_value(text);
    }
    // Character types and all types without a case above are converted to wide text by the driver.
    default: {
      WText w;
      return read_long(st, col, SQL_C_WCHAR, w, h) ? Value(from_wide(w)) : Value();
    }
  }
}

struct Column {
  std::string name;
  SQLSMALLINT type;
};

std::vector<Column> describe_columns(const Handle& h, SQLSMALLINT count) {
  std::vector<Column> cols;
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT name_len = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    check(SQLDescribeColW(h.get(), i, name, 255, &name_len, &type, &size, &digits, &nullable), h,
          "ODBC sütun bilgisi okunamadı");
    // name_len reports the full length even when the name was cut to fit the buffer, so it is
    // capped before reading.
    cols.push_back({from_wide(name, std::min<size_t>(static_cast<size_t>(name_len), 255)), type});
  }
  return cols;
}

}  // namespace

// The statement handle belongs to dbc, so the connection has to stay open for as long as this
// object is used.
OdbcStatement::OdbcStatement(SQLHDBC dbc, const std::string& sql) : stmt_(SQL_HANDLE_STMT, dbc) {
  WText w = to_wide(sql);
  check(SQLPrepareW(stmt_.get(), w.data(), static_cast<SQLINTEGER>(w.size())), stmt_, "SQL hazırlanamadı");
}

ResultSet OdbcStatement::execute(const Params& params) {
  SQLHSTMT st = stmt_.get();
  // A cursor can remain open when an earlier run threw while fetching, and executing over it would
  // fail.
  SQLFreeStmt(st, SQL_CLOSE);
  // The old bindings point into the Bound of the previous call, which no longer exists.
  SQLFreeStmt(st, SQL_RESET_PARAMS);
  Bound bound;
  for (size_t i = 0; i < params.size(); ++i) {
    BindArgs a = describe(params[i], bound);
    check(SQLBindParameter(st, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, a.c_type, a.sql_type,
                           a.column_size, a.digits, a.data, a.buffer_len, a.len),
          stmt_, "SQL parametresi bağlanamadı");
  }
  ResultSet rs;
  SQLRETURN rc = SQLExecute(st);
  if (rc == SQL_NO_DATA) {  // a searched UPDATE or DELETE that matched nothing
    rs.affected = 0;
    return rs;
  }
  check(rc, stmt_, "SQL çalıştırılamadı");
  SQLSMALLINT ncols = 0;
  check(SQLNumResultCols(st, &ncols), stmt_, "SQL sonucu okunamadı");
  // No columns means the statement was not a query. A driver that cannot tell the row count gives
  // -1, which is reported as 0.
  if (ncols == 0) {
    SQLLEN count = -1;
    if (succeeded(SQLRowCount(st, &count))) rs.affected = count < 0 ? 0 : count;
    return rs;
  }
  std::vector<Column> cols = describe_columns(stmt_, ncols);
  for (const Column& c : cols) rs.columns.push_back(c.name);
  for (;;) {
    rc = SQLFetch(st);
    if (rc == SQL_NO_DATA) break;
    check(rc, stmt_, "SQL satırı okunamadı");
    Row row;
    row.reserve(cols.size());
    for (size_t i = 0; i < cols.size(); ++i)
      row.push_back(read_value(st, static_cast<SQLUSMALLINT>(i + 1), cols[i].type, stmt_));
    rs.rows.push_back(std::move(row));
  }
  // Frees the connection for other statements; further result sets of a batch are discarded
  // unread.
  SQLFreeStmt(st, SQL_CLOSE);
  return rs;
}

}  // namespace qorvel::db::odbc

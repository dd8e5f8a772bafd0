/*
 * Converts values into input XSQLVARs and fetched XSQLVARs back into values. Binding mostly picks
 * the SQL type from the value and leaves the conversion to the column's type to the server; the
 * described column decides for nulls, booleans, blobs and texts. The bytes live in the FbParamSlot
 * that var points into, so a slot must stay alive and in place until the statement has run. Blob
 * contents pass through the session, so binding or reading one can start its transaction.
 */
#include "db/fb_values.h"

#include <cstring>

#include "util/text.h"

namespace qorvel::db {

namespace {

constexpr int32_t kMjdOf1970 = 40587;  // 1970-01-01 in days since 1858-11-17
constexpr int64_t kTimeUnitsPerSecond = 10000;
// For text columns the low byte of sqlsubtype is the character set, which is why the code masks it
// with 0xFF before comparing.
constexpr short kCharsetOctets = 1;
constexpr short kCharsetUtf8 = 4;

// Howard Hinnant's civil calendar conversions.
int32_t days_from_civil(int y, int m, int d) {
  // Years are counted from March, so that a leap day falls at the end of its year. 1970-01-01
  // becomes year 1969 with era 4, yoe 369 and doy 306, which makes doe 135080 and the result
  // 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Undoes days_from_civil: day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1
// of month 1; January and February add the year back, so 1969 becomes 1970.
Date civil_from_days(int32_t z) {
  z += 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp + (mp < 10 ? 3 : -9);
  return Date{yoe + era * 400 + (m <= 2), m, d};
}

// Stores the raw bytes of v in the slot and describes them in var. The low bit of sqltype marks
// the parameter as nullable, which makes the client look at the indicator.
template <class T>
void put(FbParamSlot& slot, XSQLVAR& var, short type, T v, short scale = 0) {
  slot.data.assign(sizeof(T), '\0');
  std::memcpy(slot.data.data(), &v, sizeof(T));
  var.sqltype = static_cast<short>(type | 1);
  var.sqllen = static_cast<short>(sizeof(T));
  var.sqlscale = scale;
}

// Copies instead of casting the pointer, since a column's bytes need not be aligned for T.
template <class T>
T take(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

bool is_blob(const XSQLVAR& v) { return (v.sqltype & ~1) == SQL_BLOB; }
// Tells whether bytes must reach the column unchanged: blobs of a subtype other than text, and
// character columns in the OCTETS set.
bool is_binary(const XSQLVAR& v) {
  short type = static_cast<short>(v.sqltype & ~1);
  if (type == SQL_BLOB) return v.sqlsubtype != isc_blob_text;
  if (type == SQL_TEXT || type == SQL_VARYING) return (v.sqlsubtype & 0xFF) == kCharsetOctets;
  return false;
}

void put_text(FbSession& session, const XSQLVAR& described, const std::string& bytes, XSQLVAR& var,
              FbParamSlot& slot) {
  if (is_blob(described)) {
    // The parameter carries only the blob's id, so the statement has to run in the transaction
    // that wrote the blob.
    put(slot, var, SQL_BLOB, session.write_blob(bytes));
    var.sqlsubtype = described.sqlsubtype;
    var.sqlscale = described.sqlscale;  // a blob's scale holds its character set
    return;
  }
  // sqllen is a signed short, so 32767 bytes is the longest text that can be described.
  if (bytes.size() > 32767) throw RuntimeError("Firebird parametresi çok uzun (" + std::to_string(bytes.size()) + " bayt).");
  slot.data = bytes;
  var.sqltype = SQL_TEXT | 1;
  var.sqllen = static_cast<short>(bytes.size());
  var.sqlscale = 0;
  short described_type = static_cast<short>(described.sqltype & ~1);
  bool text_target = described_type == SQL_TEXT || described_type == SQL_VARYING;
  // A text column's subtype names its character set and is kept; the subtype of a number or date
  // means something else, so 0 is sent.
  var.sqlsubtype = text_target ? described.sqlsubtype : 0;
}

// Firebird keeps a ten-thousandth of a second and refuses a longer fraction
// in a text ("10:11:12.345600", the archive's form): a time target gets four digits.
std::string time_target_text(const std::string& text) {
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos) return text;
  size_t end = dot + 1;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // The last dot may belong to a date: "31.12.2024" has four digits after it and passes unchanged.
  // "10:11:12.345600" has six and becomes "10:11:12.3456", cut and not rounded.
  if (end - dot - 1 <= 4) return text;
  return text.substr(0, dot + 5) + text.substr(end);
}

// 10:11:12.345600 is 36672 seconds, so 366720000 units plus 3456 from the microseconds; the last
// two microsecond digits are dropped.
int64_t time_units(int h, int m, int s, int us) {
  return ((static_cast<int64_t>(h) * 60 + m) * 60 + s) * kTimeUnitsPerSecond + us / 100;
}

std::string time_text(ISC_TIME t) {
  unsigned secs = t / kTimeUnitsPerSecond;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

// The scale is a negative power of ten, so 12345 with scale -2 stands for 123.45 and stays exact
// as a Decimal.
Value fixed(int64_t unscaled, short scale) {
  if (scale == 0) return Value(static_cast<long long>(unscaled));
  return Value(Decimal{unscaled, scale});
}

// Texts from the server are UTF-8 in a UTF8 attachment; anything else is decoded.
std::string as_utf8(std::string bytes) {
  if (util::is_valid_utf8(bytes)) return bytes;
  return util::decode_bytes(bytes);
}

}  // namespace

int32_t fb_date_from(const Date& d) { return days_from_civil(d.year, d.month, d.day) + kMjdOf1970; }
Date fb_date_to(int32_t days) { return civil_from_days(days - kMjdOf1970); }

void bind_fb_param(FbSession& session, const XSQLVAR& described, const Value& value, XSQLVAR& var,
                   FbParamSlot& slot) {
  var = described;
  slot.ind = 0;
  const short described_type = static_cast<short>(described.sqltype & ~1);
  if (value.is_null()) {
    // A null keeps the column's own type. The buffer is as long as the described value, with two
    // more bytes for the length prefix of a VARYING.
    slot.data.assign(static_cast<size_t>(std::max<short>(described.sqllen, 0)) + 2, '\0');
    slot.ind = -1;
    var.sqltype = static_cast<short>(described.sqltype | 1);
  } else if (value.is<int64_t>()) {
    put(slot, var, SQL_INT64, value.get<int64_t>());
  } else if (value.is<double>()) {
    put(slot, var, SQL_DOUBLE, value.get<double>());
  } else if (value.is<Decimal>()) {
    const Decimal& d = value.get<Decimal>();
    // The decimal travels as an integer with its scale, so it never passes through a double.
    put(slot, var, SQL_INT64, d.unscaled, static_cast<short>(d.scale));
  } else if (value.is<bool>()) {
    // A column that is not BOOLEAN, such as a SMALLINT flag, gets 1 or 0.
    if (described_type == SQL_BOOLEAN) put(slot, var, SQL_BOOLEAN, static_cast<FB_BOOLEAN>(value.get<bool>()));
    else put(slot, var, SQL_INT64, static_cast<int64_t>(value.get<bool>() ? 1 : 0));
  } else if (value.is<Date>()) {
    put(slot, var, SQL_TYPE_DATE, static_cast<ISC_DATE>(fb_date_from(value.get<Date>())));
  } else if (value.is<DateTime>()) {
    const DateTime& t = value.get<DateTime>();
    ISC_TIMESTAMP ts{fb_date_from(Date{t.year, t.month, t.day}),
                     static_cast<ISC_TIME>(time_units(t.hour, t.minute, t.second, t.microsecond))};
    put(slot, var, SQL_TIMESTAMP, ts);
  } else if (value.is<Bytes>()) {
    const std::string& raw = value.get<Bytes>().data;
    put_text(session, described, is_binary(described) ? raw : util::decode_bytes(raw), var, slot);
  } else {
    const std::string& text = value.get<std::string>();
    const bool time_target = described_type == SQL_TIMESTAMP || described_type == SQL_TYPE_TIME;
    put_text(session, described,
             time_target                  ? time_target_text(text)
             : util::is_valid_utf8(text) ? text
                                         : util::decode_bytes(text),
             var, slot);
  }
  // Set last, because put and put_text replace the slot's data and with it the address of the
  // buffer.
  var.sqldata = slot.data.data();
  var.sqlind = &slot.ind;
}

Value read_fb_column(FbSession& session, const XSQLVAR& var) {
  // The indicator means something only when the low bit of sqltype marks the column as nullable.
  if ((var.sqltype & 1) && var.sqlind && *var.sqlind == -1) return Value();
  const char* p = var.sqldata;
  switch (var.sqltype & ~1) {
    case SQL_TEXT: {
      std::string bytes(p, static_cast<size_t>(var.sqllen));
      if ((var.sqlsubtype & 0xFF) == kCharsetOctets) return Value(Bytes{bytes});
      // CHAR(n) in UTF-8 arrives padded to 4n bytes: keep n characters.
      if ((var.sqlsubtype & 0xFF) == kCharsetUtf8) bytes = util::utf8_left(bytes, static_cast<size_t>(var.sqllen / 4));
      return Value(as_utf8(std::move(bytes)));
    }
    case SQL_VARYING: {
      // A VARYING value starts with its length in two bytes; sqllen is only the column's maximum.
      auto len = take<unsigned short>(p);
      std::string bytes(p + 2, len);
      if ((var.sqlsubtype & 0xFF) == kCharsetOctets) return Value(Bytes{bytes});
      return Value(as_utf8(std::move(bytes)));
    }
    case SQL_SHORT: return fixed(take<ISC_SHORT>(p), var.sqlscale);
    case SQL_LONG: return fixed(take<ISC_LONG>(p), var.sqlscale);
    case SQL_INT64: return fixed(take<ISC_INT64>(p), var.sqlscale);
    case SQL_FLOAT: return Value(static_cast<double>(take<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Value(take<double>(p));
    case SQL_BOOLEAN: return Value(take<FB_BOOLEAN>(p) != 0);
    case SQL_TYPE_DATE: return Value(fb_date_to(take<ISC_DATE>(p)));
    case SQL_TYPE_TIME: return Value(time_text(take<ISC_TIME>(p)));
    case SQL_TIMESTAMP: {
      auto ts = take<ISC_TIMESTAMP>(p);
      Date d = fb_date_to(ts.timestamp_date);
      int64_t units = ts.timestamp_time;
      int64_t secs = units / kTimeUnitsPerSecond;
      // The remainder below a second is in ten-thousandths: 366723456 units leave 3456, which
      // gives 345600 microseconds.
      return Value(DateTime{d.year, d.month, d.day, static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                            static_cast<int>(secs % 60), static_cast<int>(units % kTimeUnitsPerSecond * 100)});
    }
    case SQL_BLOB: {
      std::string bytes = session.read_blob(take<ISC_QUAD>(p));
      if (var.sqlsubtype == isc_blob_text) return Value(as_utf8(std::move(bytes)));
      return Value(Bytes{std::move(bytes)});
    }
    case SQL_NULL: return Value();
    default:
      throw RuntimeError("Desteklenmeyen Firebird sütun türü: " + std::to_string(var.sqltype & ~1));
  }
}

}  // namespace qorvel::db

/*
 * Converts between JSON values and text or files, and reads single members with a fallback.
 * Reading passes the file's text through parse_json to the limited parser and turns failures into
 * exceptions; writing dumps the value and hands it to atomic_write without the direct fallback.
 * The typed getters check for an object, then the key, then the type before converting, so
 * unexpected content yields the default.
 */
#include "util/json_file.h"

#include <climits>
#include <cmath>

#include "util/errors.h"
#include "util/files.h"

namespace qorvel::util {

std::string dump_json(const Json& j) {
  // Invalid UTF-8 is replaced rather than thrown: a record is never lost to one bad byte.
  return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

Json parse_json(std::string_view text) {
  auto j = parse_json_limited(text);
  if (!j) throw ValueError("Geçersiz JSON");
  return std::move(*j);
}

Json read_json_file(const std::filesystem::path& path, size_t max_bytes) {
  FileRead r = read_file_limited(path, max_bytes);
  if (r.status == FileRead::Status::too_large) throw RuntimeError("Dosya çok büyük: " + path.string());
  // A missing file comes without error text, so the brackets are left out.
  if (!r.ok()) throw RuntimeError("Dosya okunamadı: " + path.string() + (r.error.empty() ? "" : " (" + r.error + ")"));
  return parse_json(r.bytes);
}

void write_json_file(const std::filesystem::path& path, const Json& j, Durability durability) {
  atomic_write(path, dump_json(j), DirectFallback::no, durability);
}

std::string json_str(const Json& j, const char* key, const std::string& def) {
  if (!j.is_object()) return def;
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return def;
  return it->get<std::string>();
}

double json_num(const Json& j, const char* key, double def) {
  if (!j.is_object()) return def;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return def;
  return it->get<double>();
}

long long json_int(const Json& j, const char* key, long long def) {
  if (!j.is_object()) return def;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return def;
  // A file's value past the integer range, or with a fraction, is no key or count of this program.
  if (it->is_number_float()) {
    const double d = it->get<double>();
    // 2^63 is exact as a double while LLONG_MAX is not, hence the strict upper comparison. 3.0
    // gives 3; 3.5 and 1e19 give the default.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    return d >= -kLimit && d < kLimit && d == std::trunc(d) ? static_cast<long long>(d) : def;
  }
  // Checked before the conversion: 9223372036854775808 does not fit a signed 64-bit value and
  // gives the default.
  if (it->is_number_unsigned())
    return it->get<unsigned long long>() <= static_cast<unsigned long long>(LLONG_MAX) ? it->get<long long>() : def;
  return it->get<long long>();
}

bool json_bool(const Json& j, const char* key, bool def) {
  if (!j.is_object()) return def;
  auto it = j.find(key);
  if (it == j.end() || !it->is_boolean()) return def;
  return it->get<bool>();
}

}  // namespace qorvel::util

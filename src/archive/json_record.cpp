/*
 * Turns JSON record files into values and back for the other archive code. Reading goes from bytes
 * to a parsed document or nothing, and the field readers then take single values out of it,
 * falling back to zero or empty so that a damaged record cannot throw. Both writers take their
 * text from record_text, so a replaced file and a new one have the same format.
 */
#include "archive/json_record.h"

#include <charconv>
#include <cmath>

#include "util/files.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::archive {

using util::Json;

std::optional<Json> read_json_record(const std::filesystem::path& path, size_t max_bytes) {
  auto bytes = util::read_file(path, max_bytes);
  if (!bytes) return std::nullopt;
  return parse_json_record(*bytes);
}

std::optional<Json> parse_json_record(std::string_view bytes) {
  if (util::starts_with(bytes, "\xEF\xBB\xBF")) return std::nullopt;
  return util::parse_json_limited(bytes);
}

namespace {

std::string record_text(const Json& record) {
  // The dumped text may end in line breaks, which the record format leaves out, so they are
  // stripped here for both writers.
  std::string text = util::dump_json(record);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

void write_json_record(const std::filesystem::path& path, const Json& record) {
  util::atomic_write(path, record_text(record));
}

std::filesystem::path write_new_json_record(const std::filesystem::path& folder, const std::string& stem,
                                            const Json& record) {
  return util::write_new_file(folder, stem, ".json", record_text(record));
}

namespace {

const Json* field(const Json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// A fraction is cut toward zero, so 12.9 gives 12 and -12.9 gives -12.
std::optional<int64_t> to_int(const Json& v) {
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Casting a double outside the int64_t range is undefined, and that range ends near 9.22e18,
    // so NaN, infinities and larger values are refused first.
    if (std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
  }
  if (v.is_string()) {
    std::string s = util::trim(v.get<std::string>());
    int64_t n = 0;
    // from_chars does not accept a leading plus sign, so it is stepped over.
    const char* first = s.data() + (s.starts_with('+') ? 1 : 0);
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), n);
    // The whole text has to be used up: "42" gives 42, while "42a" and "4.5" give nothing.
    if (ec == std::errc() && end == s.data() + s.size()) return n;
  }
  return std::nullopt;
}

}  // namespace

int64_t field_int(const Json& obj, const char* key) {
  const Json* v = field(obj, key);
  return v ? to_int(*v).value_or(0) : 0;
}

double field_num(const Json& obj, const char* key) {
  const Json* v = field(obj, key);
  if (!v) return 0.0;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) return util::parse_number(v->get<std::string>()).value_or(0.0);
  return 0.0;
}

std::string field_text(const Json& obj, const char* key) {
  const Json* v = field(obj, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

std::vector<int64_t> field_ints(const Json& obj, const char* key) {
  std::vector<int64_t> out;
  const Json* v = field(obj, key);
  if (!v || !v->is_array()) return out;
  // Skipped elements leave no gap, so [1, "x", 3] gives two values and positions may differ from
  // the file.
  for (const auto& e : *v)
    if (auto n = to_int(e)) out.push_back(*n);
  return out;
}

Json int_array(const std::vector<int64_t>& values) {
  Json a = Json::array();
  for (int64_t v : values) a.push_back(v);
  return a;
}

}  // namespace qorvel::archive

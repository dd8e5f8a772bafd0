#include "invoice/constants.h"

#include <charconv>
#include <cmath>

#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::invoice {

std::optional<int64_t> whole_number(double v) {
  if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 9e15) return std::nullopt;
  return static_cast<int64_t>(v);
}

std::optional<int64_t> whole_number(std::string_view text) {
  std::string t = util::trim(text);
  if (t.empty()) return std::nullopt;
  int64_t out = 0;
  auto res = std::from_chars(t.data(), t.data() + t.size(), out);
  if (res.ec == std::errc() && res.ptr == t.data() + t.size()) return out;
  auto d = util::parse_number(t);
  return d ? whole_number(*d) : std::nullopt;
}

namespace {
int64_t islem_turu(std::string_view setting, int64_t fallback) {
  auto n = whole_number(setting);
  return (n && *n != 0) ? *n : fallback;
}
}  // namespace

ErpInsertSettings erp_insert_settings(std::string_view source_app, std::string_view borc_islem_turu,
                                      std::string_view tahsilat_islem_turu) {
  ErpInsertSettings s;
  s.source_app = util::trim(or_default(source_app, DEFAULT_SOURCE_APP));
  s.borc_islem_turu = islem_turu(borc_islem_turu, DEFAULT_CARIHR_BORC_ISLEM_TURU);
  s.tahsilat_islem_turu = islem_turu(tahsilat_islem_turu, DEFAULT_CARIHR_TAHSILAT_ISLEM_TURU);
  return s;
}

std::string cut(std::string_view text, size_t n) { return util::utf8_left(text, n); }

std::string trimmed_cut(std::string_view text, size_t n) { return cut(util::trim(text), n); }

std::string or_default(std::string_view text, std::string_view fallback) {
  return util::trim(text).empty() ? std::string(fallback) : std::string(text);
}

std::string entegrasyon(std::string_view prefix, int64_t blftkodu) {
  return cut(std::string(prefix) + std::to_string(blftkodu), 30);
}

db::DateTime to_datetime(const util::LocalTime& t) {
  return db::DateTime{t.year, t.month, t.day, t.hour, t.minute, t.second, 0};
}

db::DateTime start_of_day(const util::LocalTime& t) {
  return db::DateTime{t.year, t.month, t.day, 0, 0, 0, 0};
}

}  // namespace qorvel::invoice

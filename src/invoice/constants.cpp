#include "invoice/constants.h"

#include "util/text.h"

namespace qorvel::invoice {

ErpInsertSettings erp_insert_settings(std::string_view source_app, int64_t borc_islem_turu,
                                      int64_t tahsilat_islem_turu) {
  ErpInsertSettings s;
  s.source_app = util::trim(or_default(source_app, DEFAULT_SOURCE_APP));
  if (borc_islem_turu != 0) s.borc_islem_turu = borc_islem_turu;
  if (tahsilat_islem_turu != 0) s.tahsilat_islem_turu = tahsilat_islem_turu;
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

#pragma once
// Fixed values of the ERP rows: what the ERP's own quick-sale screen writes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/value.h"
#include "util/clock.h"

namespace qorvel::invoice {

inline constexpr std::string_view DEFAULT_SOURCE_APP = "whizlisatis8";
inline constexpr int64_t DEFAULT_CARIHR_BORC_ISLEM_TURU = 9;
inline constexpr int64_t DEFAULT_CARIHR_TAHSILAT_ISLEM_TURU = 3;
inline constexpr int64_t DEFAULT_BLSAYACKODU = 22;
inline constexpr std::string_view DEFAULT_KAYDEDEN = "sa";
inline constexpr std::string_view DEFAULT_DOVIZ_BIRIMI = "$";
inline constexpr std::string_view DEFAULT_ULKE = "TÜRKİYE";
inline constexpr std::string_view DEFAULT_BIRIM = "ADET";

// ENTEGRASYON markers tie the rows of one invoice to its header key.
inline constexpr std::string_view ENTEGRASYON_STOKHR = "FT_";
inline constexpr std::string_view ENTEGRASYON_BORC = "FTO_";
inline constexpr std::string_view ENTEGRASYON_TAHSILAT = "FTK_";

// The SOURCE_APP and ISLEM_TURU values every inserted row carries.
struct ErpInsertSettings {
  std::string source_app{DEFAULT_SOURCE_APP};
  int64_t borc_islem_turu = DEFAULT_CARIHR_BORC_ISLEM_TURU;
  int64_t tahsilat_islem_turu = DEFAULT_CARIHR_TAHSILAT_ISLEM_TURU;
};

// Builds the triple from the invoice settings: a blank source app and a zero
// ISLEM_TURU (what an empty or unreadable setting reads as) take the defaults.
ErpInsertSettings erp_insert_settings(std::string_view source_app, int64_t borc_islem_turu,
                                      int64_t tahsilat_islem_turu);

// Cuts and fallbacks shared by the row builders.
std::string cut(std::string_view text, size_t n);  // first n characters
std::string trimmed_cut(std::string_view text, size_t n);
std::string or_default(std::string_view text, std::string_view fallback);  // fallback when blank
std::string entegrasyon(std::string_view prefix, int64_t blftkodu);        // cut to 30

// Row moments: the local time to the second, and the same day at 00:00:00.
db::DateTime to_datetime(const util::LocalTime& t);
db::DateTime start_of_day(const util::LocalTime& t);

}  // namespace qorvel::invoice

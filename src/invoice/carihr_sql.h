#pragma once
// The CARIHR account rows of an invoice: the debit (16 columns, every invoice)
// and the collection (15 columns, closed invoices only).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/value.h"
#include "util/clock.h"

namespace qorvel::invoice {

struct CarihrBorcInput {
  int64_t blkodu = 0;
  int64_t blcrkodu = 0;
  std::string evrak_no;
  std::string aciklama;
  int64_t blftkodu = 0;
  double tutar = 0.0;
  std::string kaydeden;
  std::string doviz_birimi{"$"};
  int64_t islem_turu = 9;
  std::string source_app{"whizlisatis8"};
  std::optional<util::LocalTime> now;  // the row's moment; absent = the clock, read once
};

struct CarihrTahsilatInput {
  int64_t blkodu = 0;
  int64_t blcrkodu = 0;
  std::string evrak_no;
  std::string aciklama;
  int64_t blftkodu = 0;
  double tutar = 0.0;
  std::string kasa_adi;
  std::string kaydeden;
  int64_t islem_turu = 3;
  std::string source_app{"whizlisatis8"};
  std::optional<util::LocalTime> now;
};

inline constexpr size_t CARIHR_BORC_COLUMN_COUNT = 16;
inline constexpr size_t CARIHR_TAHSILAT_COLUMN_COUNT = 15;
extern const std::array<std::string_view, CARIHR_BORC_COLUMN_COUNT> CARIHR_BORC_COLUMNS;
extern const std::array<std::string_view, CARIHR_TAHSILAT_COLUMN_COUNT> CARIHR_TAHSILAT_COLUMNS;

db::Params carihr_borc_params(const CarihrBorcInput& in,
                              const util::Clock& clock = util::system_clock());
db::Params carihr_tahsilat_params(const CarihrTahsilatInput& in,
                                  const util::Clock& clock = util::system_clock());

std::string build_carihr_borc_sql(std::string_view table_ref);
std::string build_carihr_tahsilat_sql(std::string_view table_ref);

// Shared by the account and cash rows: fallbacks and cuts of the common columns.
std::string row_kaydeden(std::string_view kaydeden);      // "sa" when blank, cut to 20
std::string row_source_app(std::string_view source_app);  // default when blank, cut to 30

}  // namespace qorvel::invoice

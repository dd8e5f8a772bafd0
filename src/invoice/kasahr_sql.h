#pragma once
// The KASAHR cash-box receipt of a closed invoice: 12 columns.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/value.h"
#include "util/clock.h"

namespace qorvel::invoice {

struct KasahrInput {
  int64_t blkodu = 0;
  std::string evrak_no;
  std::string kasa_adi;
  std::string aciklama;
  int64_t blchkodu = 0;  // key of the collection CARIHR row
  double tutar = 0.0;
  int64_t blcrkodu = 0;
  std::string kaydeden;
  std::string source_app{"whizlisatis8"};
  std::optional<util::LocalTime> now;
};

inline constexpr size_t KASAHR_COLUMN_COUNT = 12;
extern const std::array<std::string_view, KASAHR_COLUMN_COUNT> KASAHR_COLUMNS;

db::Params kasahr_insert_params(const KasahrInput& in,
                                const util::Clock& clock = util::system_clock());

std::string build_kasahr_insert_sql(std::string_view table_ref);

}  // namespace qorvel::invoice

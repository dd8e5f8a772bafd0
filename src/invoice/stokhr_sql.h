#pragma once
// The STOKHR stock move of one invoice line: 33 columns, of which 22 are
// bound and the rest are constants and the database server's clock.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/value.h"
#include "invoice/insert_sql.h"

namespace qorvel::invoice {

// Texts arrive cut by the invoice service (evrak_no 20, aciklama 100,
// carikodu 30, depo_adi 30, entegrasyon 30, kaydeden 20, birim 15, sube_kodu 30).
struct StokhrInput {
  int64_t blkodu = 0;
  int64_t blstkodu = 0;
  std::string evrak_no;
  std::string aciklama;
  double miktar = 0.0;
  double kpb_haric_tutar = 0.0;
  double kpb_haric_fiyat = 0.0;
  std::string carikodu;
  std::string depo_adi;
  std::string entegrasyon;
  std::string kaydeden;
  std::string ekbilgi_1;
  std::string ekbilgi_4;
  std::string birim;
  std::optional<std::string> sube_kodu;
  int64_t blfhkodu = 0;
  std::optional<std::string> source_app;
};

inline constexpr size_t STOKHR_COLUMN_COUNT = 33;
inline constexpr size_t STOKHR_BOUND_COUNT = 22;
extern const std::array<InsertColumn, STOKHR_COLUMN_COUNT> STOKHR_COLUMNS;

// The 22 bound values, in column order.
db::Params stokhr_insert_params(const StokhrInput& in);

std::string build_stokhr_insert_sql(Dialect dialect, std::string_view table_ref);
std::string build_stokhr_insert_sql_firebird();

}  // namespace qorvel::invoice

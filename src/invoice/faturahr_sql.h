#pragma once
// The FATURAHR invoice-line row: 73 values in the ERP's column order.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/value.h"

namespace qorvel::invoice {

struct FaturahrInput {
  int64_t blkodu = 0;
  int64_t blftkodu = 0;
  int64_t blstkodu = 0;
  std::string stok_kodu;
  std::string stok_adi;
  std::string birim;
  double miktar = 0.0;
  double kpb_kdvli_fy = 0.0;     // VAT-inclusive list unit price
  double kpb_kdv_haricfy = 0.0;  // VAT-exclusive net unit price
  double kdv_orani = 0.0;
  std::string depo_adi;
  std::string ekbilgi_1;  // source pending record's BLKODU
  std::string ekbilgi_4;  // product's block number
  std::string barkodu;
  int64_t kdv_durumu = 1;
  int64_t sira_no = 0;
  double isk_oran_1 = 0.0;
  double isk_tutar_1 = 0.0;
  std::optional<double> kpb_ind_fiyat;
  std::optional<double> kpb_ara_tutar;
  std::optional<double> kpb_ind_tutar;
  std::optional<double> kpb_kdvli_tutar;
};

inline constexpr size_t FATURAHR_COLUMN_COUNT = 73;
extern const std::array<std::string_view, FATURAHR_COLUMN_COUNT> FATURAHR_COLUMNS;

// Texts arrive cut to their widths, except BARKODU which is cut to 50 here.
db::Params faturahr_insert_params(const FaturahrInput& in);

std::string build_faturahr_insert_sql(std::string_view table_ref);
std::string build_faturahr_insert_sql_firebird();

}  // namespace qorvel::invoice

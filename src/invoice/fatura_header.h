#pragma once
// The FATURA header row: 103 values in the ERP's column order.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/erp_client.h"
#include "db/value.h"
#include "util/clock.h"

namespace qorvel::invoice {

// Header totals of one invoice.
struct FaturaTotals {
  double miktar_toplam = 0.0;
  double toplam_alt_kpb = 0.0;
  double toplam_ara_kpb = 0.0;
  double toplam_kdv_kpb = 0.0;
  double toplam_genel_kpb = 0.0;
  double kdv_orani = 20.0;
  int64_t isk_kul_1 = 0;
  double isk_oran_1 = 0.0;
  int64_t isk_kul_alt = 0;
  double isk_oran_alt = 0.0;
  double toplam_isk_kpb = 0.0;
  double isk_yuzdesi = 0.0;
};

// The customer's CARI row (get_cari_full).
using CariData = db::ErpRecord;
// A column's text; "" when the row or the column is missing or null.
std::string cari_text(const std::optional<CariData>& cari, std::string_view column);

// The fields of the pending record that the header reads.
struct HeaderBekleme {
  int64_t blkodu = 0;
  std::string carikodu;
  std::string unvani;
  std::string bekleme_adi;
  int64_t kdv_durumu = 0;
};

struct HeaderInput {
  int64_t blkodu = 0;
  std::optional<int64_t> blcrkodu;
  HeaderBekleme bekleme;
  std::string fatura_no;
  std::optional<CariData> cari_data;
  FaturaTotals totals;
  std::string kaydeden;
  std::optional<std::string> aciklama;
  std::optional<std::string> sube_kodu;
  std::string source_app{"whizlisatis8"};
  bool kapali = false;  // the closed form differs only by its extra rows
  std::optional<int64_t> blsayackodu;
  bool fatura_kesildi = false;
};

inline constexpr size_t FATURA_COLUMN_COUNT = 103;
extern const std::array<std::string_view, FATURA_COLUMN_COUNT> FATURA_COLUMNS;

// Raises ValueError "Bekleme kaydında CARIKODU yok." for a blank customer code.
// TARIHI and KAYIT_TARIHI are read from the clock one after the other.
db::Params header_insert_params(const HeaderInput& in,
                                const util::Clock& clock = util::system_clock());

// The customer key written in BLCRKODU: the looked-up key, else a non-zero
// BLKODU of the customer data, else 0.
int64_t header_blcrkodu(std::optional<int64_t> blcrkodu, const std::optional<CariData>& cari);

// Firebird statement (bare table name).
std::string build_fatura_header_sql_firebird();
// Statement for a table reference the caller addressed ([db]..FATURA on SQL Server).
std::string build_fatura_header_sql(std::string_view table_ref);

}  // namespace qorvel::invoice

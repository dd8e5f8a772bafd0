#include "invoice/amount_columns.h"

#include <algorithm>
#include <map>

namespace qorvel::invoice {

namespace {

const std::map<std::string_view, std::vector<std::string_view>, std::less<>>& tables() {
  static const std::map<std::string_view, std::vector<std::string_view>, std::less<>> t = {
      {"FATURA",
       {"KDV_ORANI", "ISK_ORAN_1", "ISK_TUTAR_1", "TOPLAM_ALT_KPB", "TOPLAM_ISK_KPB", "TOPLAM_ARA_KPB",
        "TOPLAM_KDV_KPB", "TOPLAM_GENEL_KPB", "MIKTAR1_TOPLAM", "MIKTAR2_TOPLAM", "TOPLAM_ISK_YUZDESI",
        "HESAPLANAN_KDV_KPB"}},
      {"FATURAHR",
       {"MIKTARI", "MIKTARI_2", "KPB_FIYATI", "KPB_KDV_HARICFY", "KPB_IND_FIYAT", "KPB_ARA_TUTAR",
        "KPB_IND_TUTAR", "ISK_ORAN_1", "ISK_TUTAR_1", "KDV_ORANI", "KPB_TOPLAM_TUTAR", "KPB_KDVLI_TUTAR",
        "KPB_FIYATI_2"}},
      {"STOKHR", {"MIKTARI", "KPB_TUTARI", "KPB_FIYATI", "MIKTAR_2", "KPB_CMIK", "KPB_CTUT", "KPB_CMIK_M",
                  "KPB_CFYT_M"}},
      {"CARIHR", {"KPB_BTUT", "KPB_ATUT"}},
      {"KASAHR", {"KPB_GLTUT"}},
  };
  return t;
}

}  // namespace

const std::vector<std::string_view>& amount_columns(std::string_view table) {
  static const std::vector<std::string_view> none;
  auto it = tables().find(table);
  return it == tables().end() ? none : it->second;
}

bool is_amount_column(std::string_view table, std::string_view column) {
  const auto& cols = amount_columns(table);
  return std::find(cols.begin(), cols.end(), column) != cols.end();
}

bool is_quantity_column(std::string_view column) {
  for (std::string_view q : {"MIKTARI", "MIKTARI_2", "MIKTAR_2", "KPB_CMIK", "KPB_CMIK_M", "MIKTAR1_TOPLAM",
                             "MIKTAR2_TOPLAM"})
    if (column == q) return true;
  return false;
}

archive::WrittenRow written_row(std::string_view table, int64_t blkodu, std::span<const std::string_view> bound,
                                const db::Params& params) {
  archive::WrittenRow row;
  row.blkodu = blkodu;
  for (size_t i = 0; i < bound.size() && i < params.size(); ++i) {
    if (!is_amount_column(table, bound[i])) continue;
    const db::Value& v = params[i];
    if (!v.is_number()) continue;
    row.values.emplace_back(std::string(bound[i]), v.as_double());
  }
  return row;
}

}  // namespace qorvel::invoice

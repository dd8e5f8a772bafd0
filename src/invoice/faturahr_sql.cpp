/*
 * Turns one priced invoice line into the column list, the bound values and the INSERT text for
 * FATURAHR. The SQL is generated from the column array and the values are pushed in blocks in that
 * same order, so statement and parameters match by position alone. Unit prices and quantity come
 * from the caller; line amounts the caller leaves out are worked out here.
 */
#include "invoice/faturahr_sql.h"

#include "invoice/constants.h"
#include "invoice/insert_sql.h"
#include "util/numbers.h"

namespace qorvel::invoice {

// Position n here takes the nth value pushed by faturahr_insert_params, so a column added, dropped
// or moved needs the same change there. A list shorter than the declared size still compiles and
// leaves empty names at the end.
const std::array<std::string_view, FATURAHR_COLUMN_COUNT> FATURAHR_COLUMNS = {
    "BLKODU", "BLFTKODU", "BLSTKODU", "STOKKODU", "STOK_ADI", "BIRIMI", "BIRIMI_2", "MIKTARI",
    "MIKTARI_2", "KPB_FIYATI", "KPB_KDV_HARICFY", "KPB_IND_FIYAT", "KPB_ARA_TUTAR",
    "KPB_IND_TUTAR", "DVZ_KDV_HARICFY", "DVZ_IND_FIYAT", "DVZ_ARA_TUTAR", "DVZ_IND_TUTAR",
    "BIRIM_CARPANI", "ISK_ORAN_CARI", "ISK_TUTAR_CARI", "ISK_SNTUTAR_CARI", "ISK_ORAN_1",
    "ISK_TUTAR_1", "ISK_SNTUTAR_1", "ISK_ORAN_2", "ISK_TUTAR_2", "ISK_SNTUTAR_2", "ISK_ORAN_3",
    "ISK_TUTAR_3", "ISK_SNTUTAR_3", "ISK_ORAN_STOK", "ISK_TUTAR_STOK", "ISK_OZEL",
    "ISK_SNTUTAR_OZEL", "OTV_ORANI", "OTV_TUTARI", "OTVLI_TOPLAM", "KDV_ORANI",
    "KPB_TOPLAM_TUTAR", "KPB_KDVLI_TUTAR", "DVZ_TOPLAM_TUTAR", "DVZ_KDVLI_TUTAR", "DEPO_ADI",
    "EKBILGI_1", "EKBILGI_4", "ISK_SNTUTAR_STOK", "BARKODU", "VADE_GUNU", "OTV_BIRIMI",
    "OIV_ORANI", "OIV_TUTARI", "KPBDVZ", "KPB_FIYATI_2", "ISK_TUTAR_CARI_DVZ",
    "ISK_SNTUTAR_CARI_DVZ", "ISK_TUTAR_1_DVZ", "ISK_SNTUTAR_1_DVZ", "ISK_TUTAR_2_DVZ",
    "ISK_SNTUTAR_2_DVZ", "ISK_TUTAR_3_DVZ", "ISK_SNTUTAR_3_DVZ", "ISK_TUTAR_STOK_DVZ",
    "ISK_OZEL_DVZ", "ISK_SNTUTAR_OZEL_DVZ", "ISK_SNTUTAR_STOK_DVZ", "KDV_DURUMU", "SIRA_NO",
    "TEVKIFAT_ORANI_1", "TEVKIFAT_ORANI_2", "KDV_85_KULLAN", "SERINO_KULLAN",
    "DEPOZITO_BLSTKODU",
};

namespace {
// The given amount, else unit x quantity; 6 decimals either way.
double amount6(std::optional<double> given, double unit, double miktar) {
  // A given 0.0 counts as given and stays 0; an absent amount is computed, so 12.5 x 3 gives 37.5.
  return util::round_to(given ? *given : unit * miktar, 6);
}
}  // namespace

db::Params faturahr_insert_params(const FaturahrInput& in) {
  // Without a list price the net price stands in, so both VAT-exclusive unit price columns agree.
  const double ind_fiyat = in.kpb_ind_fiyat.value_or(in.kpb_kdv_haricfy);
  const double ara_tutar = amount6(in.kpb_ara_tutar, in.kpb_kdv_haricfy, in.miktar);
  db::Params p;
  p.reserve(FATURAHR_COLUMN_COUNT);
  // Unit and quantity are each written twice, for the first and second unit, with BIRIM_CARPANI
  // set to 1 below.
  p.insert(p.end(), {in.blkodu, in.blftkodu, in.blstkodu, in.stok_kodu, in.stok_adi, in.birim,
                     in.birim, in.miktar, in.miktar, in.kpb_kdvli_fy, in.kpb_kdv_haricfy, ind_fiyat,
                     ara_tutar, amount6(in.kpb_ind_tutar, ind_fiyat, in.miktar)});
  // DVZ_KDV_HARICFY .. DVZ_IND_TUTAR, BIRIM_CARPANI, ISK_*_CARI
  p.insert(p.end(), {0.0, 0.0, 0.0, 0.0, 1, 0, 0, 0});
  p.insert(p.end(), {in.isk_oran_1, in.isk_tutar_1});
  // ISK_SNTUTAR_1 .. OTVLI_TOPLAM
  p.insert(p.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // The amount in KPB_ARA_TUTAR is repeated in KPB_TOPLAM_TUTAR.
  p.insert(p.end(), {in.kdv_orani, ara_tutar, amount6(in.kpb_kdvli_tutar, in.kpb_kdvli_fy, in.miktar),
                     0.0, 0.0, in.depo_adi, in.ekbilgi_1, in.ekbilgi_4, 0, cut(in.barkodu, 50)});
  // VADE_GUNU, OTV_BIRIMI, OIV_ORANI, OIV_TUTARI, KPBDVZ
  p.insert(p.end(), {0, 0, 0, 0, 1, in.kpb_kdvli_fy});
  // ISK_TUTAR_CARI_DVZ .. ISK_SNTUTAR_STOK_DVZ
  p.insert(p.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  p.insert(p.end(), {in.kdv_durumu, in.sira_no, 0, 0, 0, 0, 0});
  // The blocks add up to 14 + 8 + 2 + 14 + 10 + 6 + 12 + 7 = 73 values, one per column.
  return p;
}

std::string build_faturahr_insert_sql(std::string_view table_ref) {
  return build_insert_sql(table_ref, FATURAHR_COLUMNS);
}

std::string build_faturahr_insert_sql_firebird() { return build_faturahr_insert_sql("FATURAHR"); }

}  // namespace qorvel::invoice

/*
 * Builds the STOKHR insert statement and its parameter list, which are tied together only by
 * position.
 */
#include "invoice/stokhr_sql.h"

#include "invoice/constants.h"
#include "util/text.h"

namespace qorvel::invoice {

// Entries with a second value carry it in the SQL text; the other 22 take a parameter each, in
// this order. Adding, removing or moving one of those means the same change in
// stokhr_insert_params.
const std::array<InsertColumn, STOKHR_COLUMN_COUNT> STOKHR_COLUMNS = {{
    {"BLKODU"}, {"BLSTKODU"}, {"TUTAR_TURU", "0"}, {"TARIHI", SERVER_NOW}, {"EVRAK_NO"},
    {"ACIKLAMA"}, {"MIKTARI"}, {"KPB_TUTARI"}, {"KPB_FIYATI"}, {"CARIKODU"},
    {"DOVIZ_KULLAN", "0"}, {"KPBDVZ", "1"}, {"DOVIZ_HES_ISLE", "0"}, {"DEPO_ADI"},
    {"MIKTAR_2"}, {"KPB_CMIK"}, {"KPB_CTUT"}, {"ENTEGRASYON"}, {"DEVIR", "0"}, {"IADE", "0"},
    {"SILINDI", "0"}, {"KAYDEDEN"}, {"EKBILGI_1"}, {"EKBILGI_4"}, {"MALIYETE_EKLE", "1"},
    {"BIRIM_2"}, {"SUBE_KODU"}, {"BLFHKODU"}, {"SOURCE_APP"}, {"KAYIT_TARIHI", SERVER_NOW},
    {"KPB_CMIK_M"}, {"KPB_CFYT_M"}, {"TRANSFER_IRSALIYESI", "0"},
}};

db::Params stokhr_insert_params(const StokhrInput& in) {
  std::string sube = util::trim(in.sube_kodu.value_or(""));
  std::string source_app = util::trim(in.source_app.value_or(""));
  if (source_app.empty()) source_app = std::string(DEFAULT_SOURCE_APP);
  // The quantity goes in four times, for MIKTARI, MIKTAR_2, KPB_CMIK and KPB_CMIK_M, so the move
  // starts with these equal. A blank branch code is stored as null, and the source name is cut to
  // 30.
  return db::Params{
      in.blkodu, in.blstkodu, in.evrak_no, in.aciklama, in.miktar, in.kpb_haric_tutar,
      in.kpb_haric_fiyat, in.carikodu, in.depo_adi, in.miktar, in.miktar, in.kpb_haric_tutar,
      in.entegrasyon, in.kaydeden, in.ekbilgi_1, in.ekbilgi_4, in.birim,
      sube.empty() ? db::Value(db::Null{}) : db::Value(sube), in.blfhkodu, cut(source_app, 30),
      in.miktar, in.kpb_haric_fiyat,
  };
}

std::string build_stokhr_insert_sql(Dialect dialect, std::string_view table_ref) {
  return build_insert_sql(dialect, table_ref, STOKHR_COLUMNS);
}

std::string build_stokhr_insert_sql_firebird() {
  return build_stokhr_insert_sql(Dialect::firebird, "STOKHR");
}

}  // namespace qorvel::invoice

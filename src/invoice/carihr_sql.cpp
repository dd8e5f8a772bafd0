#include "invoice/carihr_sql.h"

#include "invoice/constants.h"
#include "invoice/insert_sql.h"

namespace qorvel::invoice {

const std::array<std::string_view, CARIHR_BORC_COLUMN_COUNT> CARIHR_BORC_COLUMNS = {
    "BLKODU", "BLCRKODU", "EVRAK_NO", "TARIHI", "VADESI", "KPBDVZ", "DOVIZ_BIRIMI", "ACIKLAMA",
    "ENTEGRASYON", "KPB_BTUT", "KAYDEDEN", "ISLEM_TURU", "FATURA_DURUMU", "SILINDI",
    "SOURCE_APP", "KAYIT_TARIHI",
};

const std::array<std::string_view, CARIHR_TAHSILAT_COLUMN_COUNT> CARIHR_TAHSILAT_COLUMNS = {
    "BLKODU", "BLCRKODU", "EVRAK_NO", "TARIHI", "VADESI", "KPBDVZ", "ACIKLAMA", "KASA_ADI",
    "ENTEGRASYON", "KPB_ATUT", "KAYDEDEN", "ISLEM_TURU", "SILINDI", "SOURCE_APP",
    "KAYIT_TARIHI",
};

std::string row_kaydeden(std::string_view kaydeden) {
  return cut(or_default(kaydeden, DEFAULT_KAYDEDEN), 20);
}

std::string row_source_app(std::string_view source_app) {
  return cut(or_default(source_app, DEFAULT_SOURCE_APP), 30);
}

db::Params carihr_borc_params(const CarihrBorcInput& in, const util::Clock& clock) {
  const util::LocalTime now = in.now.value_or(clock.now());
  const db::DateTime at = to_datetime(now);
  return db::Params{
      in.blkodu, in.blcrkodu, cut(in.evrak_no, 20), at, start_of_day(now), 1,
      cut(in.doviz_birimi.empty() ? DEFAULT_DOVIZ_BIRIMI : in.doviz_birimi, 4), cut(in.aciklama, 100),
      entegrasyon(ENTEGRASYON_BORC, in.blftkodu), in.tutar, row_kaydeden(in.kaydeden),
      in.islem_turu, 1, 0, row_source_app(in.source_app), at,
  };
}

db::Params carihr_tahsilat_params(const CarihrTahsilatInput& in, const util::Clock& clock) {
  const util::LocalTime now = in.now.value_or(clock.now());
  const db::DateTime at = to_datetime(now);
  return db::Params{
      in.blkodu, in.blcrkodu, cut(in.evrak_no, 20), at, start_of_day(now), 1,
      cut(in.aciklama, 100), cut(in.kasa_adi, 20), entegrasyon(ENTEGRASYON_TAHSILAT, in.blftkodu),
      in.tutar, row_kaydeden(in.kaydeden), in.islem_turu, 0, row_source_app(in.source_app), at,
  };
}

std::string build_carihr_borc_sql(std::string_view table_ref) {
  return build_insert_sql(table_ref, CARIHR_BORC_COLUMNS);
}

std::string build_carihr_tahsilat_sql(std::string_view table_ref) {
  return build_insert_sql(table_ref, CARIHR_TAHSILAT_COLUMNS);
}

}  // namespace qorvel::invoice

#include "invoice/fatura_header.h"

#include "invoice/constants.h"
#include "invoice/insert_sql.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::invoice {

const std::array<std::string_view, FATURA_COLUMN_COUNT> FATURA_COLUMNS = {
    "BLKODU", "FATURA_DURUMU", "BLCRKODU", "CARIKODU", "TICARI_UNVANI", "ADI_SOYADI", "TEL1",
    "CEP_TEL", "ADRESI", "ILI", "ILCESI", "ULKESI", "E_MAIL", "KUL_STOK_FIYATI", "FATURA_NO",
    "TARIHI", "VADESI", "ACIKLAMA", "KDV_DURUMU", "KDV_ORANI", "SUBE_KODU", "OTV_KULLAN",
    "ISK_KUL_CARI", "ISK_ORAN_CARI", "ISK_TUTAR_CARI", "ISK_KUL_1", "ISK_ORAN_1", "ISK_TUTAR_1",
    "ISK_KUL_2", "ISK_ORAN_2", "ISK_TUTAR_2", "ISK_KUL_3", "ISK_ORAN_3", "ISK_TUTAR_3",
    "ISK_KUL_STOK", "ISK_TUTAR_STOK", "ISK_KUL_OZEL", "ISK_TUTAR_OZEL", "ISK_KUL_ALT",
    "ISK_ORAN_ALT", "ISK_TUTAR_ALT1", "ISK_TUTAR_ALT2", "CARIHRK_ISLE", "STOKHRK_ISLE",
    "DOVIZ_KULLAN", "DOVIZ_BIRIMI", "KPBDVZ_CARI", "DVZ_HSISLE_STOK", "DVZ_HSISLE_CARI",
    "PAZ_DURUMU", "TOPLAM_ALT_KPB", "TOPLAM_ISK_KPB", "TOPLAM_ARA_KPB", "YUVARLAMA_KPB",
    "TOPLAM_KDV_KPB", "TOPLAM_OTV_KPB", "TOPLAM_GENEL_KPB", "MIKTAR1_TOPLAM", "MIKTAR2_TOPLAM",
    "TOPLAM_ALT_DVZ", "TOPLAM_ISK_DVZ", "TOPLAM_ARA_DVZ", "YUVARLAMA_DVZ", "TOPLAM_KDV_DVZ",
    "TOPLAM_OTV_DVZ", "TOPLAM_GENEL_DVZ", "FATURA_KESILDI", "TOPLAM_ISK_STOK", "TOPLAM_ISK_FAT",
    "TOPLAM_ISK_YUZDESI", "VADE_DURUMU", "ORTALAMA_VADE", "IPTAL", "SILINDI",
    "HESAPLANAN_KDV_DVZ", "HESAPLANAN_KDV_KPB", "TEVKIFAT_TUTARI_DVZ", "TEVKIFAT_TUTARI_KPB",
    "FATURA_TIPI", "GM_ENTEGRASYON", "TOPLAM_OIV_KPB", "TOPLAM_OIV_DVZ", "OIV_KULLAN",
    "IHRAC_KAYDI", "ULKESI_FATURA", "ADRESI_FATURA", "ILI_FATURA", "ILCESI_FATURA",
    "EFATURA_KULLAN", "EFATURA_DURUM", "EFATURA_HESAP", "EFATURA_GONDTIPI", "EFATURA_TURU",
    "EFATURA_TIPI", "EFATURA_SENARYO", "EFATURA_ETICARET", "OTO_EFATURA_GONDERIMI", "BONUS_ISLE",
    "YUVARLAMA_KULLAN", "KAYDEDEN", "KAYIT_TARIHI", "SOURCE_APP", "BLSAYACKODU",
};

namespace {

db::Value null_if_empty(std::string t) {
  if (t.empty()) return db::Null{};
  return t;
}

// Trimmed and cut; NULL when nothing is left.
db::Value text_or_null(std::string_view text, size_t n) { return null_if_empty(trimmed_cut(text, n)); }

std::string first_non_blank(std::string a, std::string b) {
  return util::trim(a).empty() ? b : a;
}

double first_non_zero(std::initializer_list<double> values) {
  for (double v : values)
    if (v != 0.0) return v;
  return 0.0;
}

std::string description(const HeaderInput& in) {
  if (in.aciklama && !util::trim(*in.aciklama).empty()) return cut(*in.aciklama, 100);
  std::string adi = util::trim(in.bekleme.bekleme_adi);
  if (adi.empty()) adi = "Bekleme #" + std::to_string(in.bekleme.blkodu);
  return cut(adi, 100);
}

db::Value ulkesi(const std::optional<CariData>& cari) {
  std::string u = cari_text(cari, "ULKESI_1");
  if (u.empty()) u = std::string(DEFAULT_ULKE);
  return text_or_null(u, 25);
}

}  // namespace

std::string cari_text(const std::optional<CariData>& cari, std::string_view column) {
  const db::Value* v = cari ? db::find_field(*cari, column) : nullptr;
  return v ? v->as_text() : std::string();
}

int64_t header_blcrkodu(std::optional<int64_t> blcrkodu, const std::optional<CariData>& cari) {
  if (blcrkodu) return *blcrkodu;
  if (cari) {
    const db::Value* v = db::find_field(*cari, "BLKODU");
    if (v && v->is_number() && v->as_int() != 0) return v->as_int();
  }
  return 0;
}

db::Params header_insert_params(const HeaderInput& in, const util::Clock& clock) {
  std::string carikodu = util::trim(in.bekleme.carikodu);
  if (carikodu.empty()) throw ValueError("Bekleme kaydında CARIKODU yok.");
  const auto& cari = in.cari_data;
  const FaturaTotals& t = in.totals;
  const util::LocalTime tarihi = clock.now();
  db::Value ulke = ulkesi(cari);
  std::string doviz = util::trim(cari_text(cari, "DOVIZ_BIRIMI"));
  if (doviz.empty()) doviz = std::string(DEFAULT_DOVIZ_BIRIMI);
  std::string source_app = in.source_app.empty() ? std::string(DEFAULT_SOURCE_APP) : in.source_app;
  std::string kaydeden = or_default(in.kaydeden, DEFAULT_KAYDEDEN);

  db::Params p;
  p.reserve(FATURA_COLUMN_COUNT);
  p.insert(p.end(), {in.blkodu, 1, header_blcrkodu(in.blcrkodu, cari), carikodu});
  p.push_back(text_or_null(first_non_blank(cari_text(cari, "TICARI_UNVANI"), in.bekleme.unvani), 200));
  p.push_back(text_or_null(cari_text(cari, "ADI_SOYADI"), 60));
  p.push_back(text_or_null(cari_text(cari, "TEL1"), 20));
  p.push_back(text_or_null(cari_text(cari, "CEP_TEL"), 20));
  p.push_back(text_or_null(first_non_blank(cari_text(cari, "ADRESI_1"), cari_text(cari, "ADRESI")), 200));
  p.push_back(text_or_null(cari_text(cari, "ILI_1"), 25));
  p.push_back(text_or_null(cari_text(cari, "ILCESI_1"), 25));
  p.push_back(ulke);
  p.push_back(text_or_null(cari_text(cari, "E_MAIL"), 60));
  p.insert(p.end(), {1, in.fatura_no, to_datetime(tarihi), start_of_day(tarihi), description(in)});
  p.push_back(in.bekleme.kdv_durumu != 0 ? in.bekleme.kdv_durumu : int64_t{1});
  p.push_back(t.kdv_orani);
  p.push_back(null_if_empty(util::trim(in.sube_kodu.value_or(""))));
  // OTV_KULLAN .. ISK_TUTAR_CARI
  p.insert(p.end(), {0, 0, 0.0, 0.0});
  p.insert(p.end(), {t.isk_kul_1, first_non_zero({t.isk_oran_1, t.isk_oran_alt}), t.toplam_isk_kpb});
  // ISK_KUL_2 .. ISK_TUTAR_ALT2
  p.insert(p.end(), {0, 0.0, 0.0, 0, 0.0, 0.0, 0, 0.0, 0, 0.0, 0, 0.0, 0.0, 0.0});
  // CARIHRK_ISLE, STOKHRK_ISLE, DOVIZ_KULLAN, DOVIZ_BIRIMI .. PAZ_DURUMU
  p.insert(p.end(), {1, 1, 0, cut(doviz, 5), 1, 0, 0, 2});
  p.insert(p.end(), {t.toplam_alt_kpb, t.toplam_isk_kpb, t.toplam_ara_kpb, 0.0, t.toplam_kdv_kpb,
                     0.0, t.toplam_genel_kpb, t.miktar_toplam, t.miktar_toplam});
  // TOPLAM_ALT_DVZ .. TOPLAM_GENEL_DVZ
  p.insert(p.end(), {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
  p.insert(p.end(), {in.fatura_kesildi ? 1 : 0, 0.0, 0.0,
                     first_non_zero({t.isk_yuzdesi, t.isk_oran_1, t.isk_oran_alt})});
  // VADE_DURUMU, ORTALAMA_VADE, IPTAL, SILINDI, HESAPLANAN_KDV_DVZ, HESAPLANAN_KDV_KPB,
  // TEVKIFAT_TUTARI_DVZ, TEVKIFAT_TUTARI_KPB
  p.insert(p.end(), {0, 0, 0, 0, 0.0, t.toplam_kdv_kpb, 0.0, 0.0});
  // FATURA_TIPI .. IHRAC_KAYDI
  p.insert(p.end(), {1, 0, 0.0, 0.0, 0, 0});
  p.insert(p.end(), {ulke, db::Null{}, db::Null{}, db::Null{}});
  // EFATURA_KULLAN .. YUVARLAMA_KULLAN
  p.insert(p.end(), {0, 1, db::Null{}, db::Null{}, 1, "SATIS", db::Null{}, 0, 0, 0, 0});
  p.push_back(cut(kaydeden, 20));
  p.push_back(to_datetime(clock.now()));
  p.push_back(cut(source_app, 20));
  p.push_back(in.blsayackodu.value_or(DEFAULT_BLSAYACKODU));
  return p;
}

std::string build_fatura_header_sql(std::string_view table_ref) {
  return build_insert_sql(table_ref, FATURA_COLUMNS);
}

std::string build_fatura_header_sql_firebird() { return build_fatura_header_sql("FATURA"); }

}  // namespace qorvel::invoice

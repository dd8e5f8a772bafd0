// Each row builder's whole row against a table of expected values.
#include <gtest/gtest.h>

#include <string>

#include "invoice/carihr_sql.h"
#include "invoice/constants.h"
#include "invoice/fatura_header.h"
#include "invoice/faturahr_sql.h"
#include "invoice/kasahr_sql.h"
#include "invoice/stokhr_sql.h"
#include "util/errors.h"

namespace qorvel::invoice {
namespace {

using db::DateTime;
using db::Null;
using db::Value;

// One instant in the two types the tests need: the clock gives util::LocalTime, the rows hold
// db::DateTime. Timestamp columns expect kAt, while VADESI expects kDay, the same date at
// midnight.
const util::LocalTime kMoment{2026, 5, 26, 14, 35, 20};
const DateTime kAt{2026, 5, 26, 14, 35, 20, 0};
const DateTime kDay{2026, 5, 26, 0, 0, 0, 0};

// N comes from the builder's column array, so a column added there without a matching value and
// table entry stops at a size check. Those two checks are ASSERT because the loop indexes all
// three containers up to N; a failed one leaves this helper, not the calling test.
template <size_t N>
void expect_row(const db::Params& row, const std::array<std::string_view, N>& columns,
                const std::vector<std::pair<std::string_view, Value>>& expected) {
  ASSERT_EQ(row.size(), N);
  ASSERT_EQ(expected.size(), N) << "expected table must list every column";
  for (size_t i = 0; i < N; ++i) {
    // Names are compared as well as values, so two swapped columns that hold equal values, such as
    // two zeros, are still caught.
    EXPECT_EQ(expected[i].first, columns[i]) << "column " << i + 1;
    EXPECT_EQ(row[i], expected[i].second) << "column " << i + 1 << " " << columns[i]
                                          << ": got '" << row[i].as_text() << "'";
  }
}

// The sources disagree on purpose, so the expected row shows which one wins: the customer's title
// beats the record's unvani. The padded codes check trimming. The fallback tests start from this
// input and blank or replace parts of it.
HeaderInput sample_header() {
  HeaderInput in;
  in.blkodu = 98377;
  in.blcrkodu = 55;
  in.bekleme = {.blkodu = 7, .carikodu = " C001 ", .unvani = "Bekleme Ünvan",
                .bekleme_adi = "Masa 3", .kdv_durumu = 0};
  in.fatura_no = "GR0144";
  // ADRESI_1 is null while ADRESI is filled, so the address falls back to "Çarşı 1". The empty
  // CEP_TEL becomes null, and the country, which is absent here, becomes TÜRKİYE.
  in.cari_data = CariData{{"BLKODU", Value(55)},        {"TICARI_UNVANI", Value(" Ayşe Ltd ")},
                          {"ADI_SOYADI", Value("Ayşe")}, {"TEL1", Value("0236 111")},
                          {"CEP_TEL", Value("")},        {"ADRESI_1", Value(Null{})},
                          {"ADRESI", Value("Çarşı 1")},  {"ILI_1", Value("MANİSA")},
                          {"ILCESI_1", Value("Turgutlu")}, {"E_MAIL", Value("a@b.c")},
                          {"DOVIZ_BIRIMI", Value(" TL ")}};
  // The amounts agree with each other: 166.67 - 25 = 141.67, 20 % VAT on that is 28.33, together
  // 170.00; 25 of 166.67 is the 15 %.
  in.totals = {.miktar_toplam = 3, .toplam_alt_kpb = 166.67, .toplam_ara_kpb = 141.67,
               .toplam_kdv_kpb = 28.33, .toplam_genel_kpb = 170, .kdv_orani = 20,
               .isk_kul_1 = 1, .isk_oran_1 = 0, .isk_kul_alt = 0, .isk_oran_alt = 0,
               .toplam_isk_kpb = 25, .isk_yuzdesi = 15};
  in.kaydeden = "kasiyer";
  in.aciklama = "Ürün A , Ürün B";
  in.sube_kodu = " TRG ";
  in.blsayackodu = 22;
  return in;
}

// Some inputs fill several columns: miktar_toplam 3 goes to MIKTAR1_TOPLAM and MIKTAR2_TOPLAM, the
// VAT 28.33 to TOPLAM_KDV_KPB and HESAPLANAN_KDV_KPB, the discount 25 to ISK_TUTAR_1 and
// TOPLAM_ISK_KPB. The record's kdv_durumu of 0 is written as KDV_DURUMU 1.
TEST(FaturaHeader, WholeRowMatchesTheTable) {
  util::FixedClock clock(kMoment);
  auto row = header_insert_params(sample_header(), clock);
  expect_row(row, FATURA_COLUMNS, {
      {"BLKODU", 98377}, {"FATURA_DURUMU", 1}, {"BLCRKODU", 55}, {"CARIKODU", "C001"},
      {"TICARI_UNVANI", "Ayşe Ltd"}, {"ADI_SOYADI", "Ayşe"}, {"TEL1", "0236 111"},
      {"CEP_TEL", Null{}}, {"ADRESI", "Çarşı 1"}, {"ILI", "MANİSA"}, {"ILCESI", "Turgutlu"},
      {"ULKESI", "TÜRKİYE"}, {"E_MAIL", "a@b.c"}, {"KUL_STOK_FIYATI", 1}, {"FATURA_NO", "GR0144"},
      {"TARIHI", kAt}, {"VADESI", kDay}, {"ACIKLAMA", "Ürün A , Ürün B"}, {"KDV_DURUMU", 1},
      {"KDV_ORANI", 20.0}, {"SUBE_KODU", "TRG"}, {"OTV_KULLAN", 0}, {"ISK_KUL_CARI", 0},
      {"ISK_ORAN_CARI", 0.0}, {"ISK_TUTAR_CARI", 0.0}, {"ISK_KUL_1", 1}, {"ISK_ORAN_1", 0.0},
      {"ISK_TUTAR_1", 25.0}, {"ISK_KUL_2", 0}, {"ISK_ORAN_2", 0.0}, {"ISK_TUTAR_2", 0.0},
      {"ISK_KUL_3", 0}, {"ISK_ORAN_3", 0.0}, {"ISK_TUTAR_3", 0.0}, {"ISK_KUL_STOK", 0},
      {"ISK_TUTAR_STOK", 0.0}, {"ISK_KUL_OZEL", 0}, {"ISK_TUTAR_OZEL", 0.0}, {"ISK_KUL_ALT", 0},
      {"ISK_ORAN_ALT", 0.0}, {"ISK_TUTAR_ALT1", 0.0}, {"ISK_TUTAR_ALT2", 0.0},
      {"CARIHRK_ISLE", 1}, {"STOKHRK_ISLE", 1}, {"DOVIZ_KULLAN", 0}, {"DOVIZ_BIRIMI", "TL"},
      {"KPBDVZ_CARI", 1}, {"DVZ_HSISLE_STOK", 0}, {"DVZ_HSISLE_CARI", 0}, {"PAZ_DURUMU", 2},
      {"TOPLAM_ALT_KPB", 166.67}, {"TOPLAM_ISK_KPB", 25.0}, {"TOPLAM_ARA_KPB", 141.67},
      {"YUVARLAMA_KPB", 0.0}, {"TOPLAM_KDV_KPB", 28.33}, {"TOPLAM_OTV_KPB", 0.0},
      {"TOPLAM_GENEL_KPB", 170.0}, {"MIKTAR1_TOPLAM", 3.0}, {"MIKTAR2_TOPLAM", 3.0},
      {"TOPLAM_ALT_DVZ", 0.0}, {"TOPLAM_ISK_DVZ", 0.0}, {"TOPLAM_ARA_DVZ", 0.0},
      {"YUVARLAMA_DVZ", 0.0}, {"TOPLAM_KDV_DVZ", 0.0}, {"TOPLAM_OTV_DVZ", 0.0},
      {"TOPLAM_GENEL_DVZ", 0.0}, {"FATURA_KESILDI", 0}, {"TOPLAM_ISK_STOK", 0.0},
      {"TOPLAM_ISK_FAT", 0.0}, {"TOPLAM_ISK_YUZDESI", 15.0}, {"VADE_DURUMU", 0},
      {"ORTALAMA_VADE", 0}, {"IPTAL", 0}, {"SILINDI", 0}, {"HESAPLANAN_KDV_DVZ", 0.0},
      {"HESAPLANAN_KDV_KPB", 28.33}, {"TEVKIFAT_TUTARI_DVZ", 0.0}, {"TEVKIFAT_TUTARI_KPB", 0.0},
      {"FATURA_TIPI", 1}, {"GM_ENTEGRASYON", 0}, {"TOPLAM_OIV_KPB", 0.0}, {"TOPLAM_OIV_DVZ", 0.0},
      {"OIV_KULLAN", 0}, {"IHRAC_KAYDI", 0}, {"ULKESI_FATURA", "TÜRKİYE"}, {"ADRESI_FATURA", Null{}},
      {"ILI_FATURA", Null{}}, {"ILCESI_FATURA", Null{}}, {"EFATURA_KULLAN", 0},
      {"EFATURA_DURUM", 1}, {"EFATURA_HESAP", Null{}}, {"EFATURA_GONDTIPI", Null{}},
      {"EFATURA_TURU", 1}, {"EFATURA_TIPI", "SATIS"}, {"EFATURA_SENARYO", Null{}},
      {"EFATURA_ETICARET", 0}, {"OTO_EFATURA_GONDERIMI", 0}, {"BONUS_ISLE", 0},
      {"YUVARLAMA_KULLAN", 0}, {"KAYDEDEN", "kasiyer"}, {"KAYIT_TARIHI", kAt},
      {"SOURCE_APP", "whizlisatis8"}, {"BLSAYACKODU", 22},
  });
}

// Index of a column in the header row.
size_t col(std::string_view name) {
  for (size_t i = 0; i < FATURA_COLUMNS.size(); ++i)
    if (FATURA_COLUMNS[i] == name) return i;
  // FAIL() returns void and cannot be used in a function with a result, so the failure is recorded
  // and index 0 keeps the caller inside the row.
  ADD_FAILURE() << name;
  return 0;
}

// Clears the optional inputs together and checks the substitute each column gets; a second build
// then clears two more to reach the last fallbacks.
TEST(FaturaHeader, FallbacksWithoutCustomerData) {
  util::FixedClock clock(kMoment);
  HeaderInput in = sample_header();
  in.cari_data.reset();
  in.blcrkodu.reset();
  in.aciklama.reset();
  // Blank text counts as missing: the branch becomes null, and the empty kaydeden below becomes
  // "sa".
  in.sube_kodu = "  ";
  in.kaydeden = "";
  // 25 characters, cut to 20 in the header; the STOKHR row cuts the same setting at 30.
  in.source_app = std::string(25, 'x');
  // A 0 that is set stays 0. Once the optional is reset further down, the row gets 22 instead, so
  // zero and unset must stay distinct.
  in.blsayackodu = 0;
  in.fatura_kesildi = true;
  in.bekleme.kdv_durumu = 2;
  in.totals.isk_oran_1 = 0;
  // With isk_oran_1 at 0 the document rate takes its place in ISK_ORAN_1, and with isk_yuzdesi at
  // 0 it fills TOPLAM_ISK_YUZDESI too: 7.5 in both.
  in.totals.isk_oran_alt = 7.5;
  in.totals.isk_yuzdesi = 0;
  auto row = header_insert_params(in, clock);
  // With neither an explicit key nor customer data, the link is written as 0, not null.
  EXPECT_EQ(row[col("BLCRKODU")], Value(0));
  EXPECT_EQ(row[col("TICARI_UNVANI")], Value("Bekleme Ünvan"));
  EXPECT_EQ(row[col("ADI_SOYADI")], Value(Null{}));
  EXPECT_EQ(row[col("ULKESI")], Value("TÜRKİYE"));
  EXPECT_EQ(row[col("ULKESI_FATURA")], Value("TÜRKİYE"));
  EXPECT_EQ(row[col("DOVIZ_BIRIMI")], Value("$"));
  EXPECT_EQ(row[col("ACIKLAMA")], Value("Masa 3"));
  EXPECT_EQ(row[col("SUBE_KODU")], Value(Null{}));
  EXPECT_EQ(row[col("KAYDEDEN")], Value("sa"));
  EXPECT_EQ(row[col("SOURCE_APP")], Value(std::string(20, 'x')));
  EXPECT_EQ(row[col("BLSAYACKODU")], Value(0));
  EXPECT_EQ(row[col("FATURA_KESILDI")], Value(1));
  EXPECT_EQ(row[col("KDV_DURUMU")], Value(2));
  EXPECT_EQ(row[col("ISK_ORAN_1")], Value(7.5));
  EXPECT_EQ(row[col("TOPLAM_ISK_YUZDESI")], Value(7.5));

  // Last step of the description chain: aciklama, then bekleme_adi, then "Bekleme #" with the
  // record's blkodu, here 7.
  in.bekleme.bekleme_adi = "  ";
  in.blsayackodu.reset();
  row = header_insert_params(in, clock);
  EXPECT_EQ(row[col("ACIKLAMA")], Value("Bekleme #7"));
  EXPECT_EQ(row[col("BLSAYACKODU")], Value(22));
}

// Text over a limit is cut, not refused: the title from 250 to 200 characters, the description
// from 120 to 100, the currency "EURUSD" to 5.
TEST(FaturaHeader, CutsAndCustomerKeyFallback) {
  util::FixedClock clock(kMoment);
  HeaderInput in = sample_header();
  in.blcrkodu.reset();
  // The customer key is found under its lower-case name too. ULKESI_1 is present but blank, which
  // yields null, whereas a country absent from the data yields TÜRKİYE.
  in.cari_data = CariData{{"blkodu", Value(77)}, {"TICARI_UNVANI", Value(std::string(250, 'U'))},
                          {"ULKESI_1", Value("  ")}, {"DOVIZ_BIRIMI", Value("EURUSD")}};
  in.aciklama = std::string(120, 'a');
  auto row = header_insert_params(in, clock);
  EXPECT_EQ(row[col("BLCRKODU")], Value(77));
  EXPECT_EQ(row[col("TICARI_UNVANI")], Value(std::string(200, 'U')));
  EXPECT_EQ(row[col("ULKESI")], Value(Null{}));
  EXPECT_EQ(row[col("DOVIZ_BIRIMI")], Value("EURUS"));
  EXPECT_EQ(row[col("ACIKLAMA")], Value(std::string(100, 'a')));
}

TEST(FaturaHeader, OpenAndClosedFormsAreIdenticalAndBlankCustomerIsRefused) {
  util::FixedClock clock(kMoment);
  HeaderInput open = sample_header(), closed = sample_header();
  // kapali is the one field that differs, so equal rows show that the header carries no trace of
  // it.
  closed.kapali = true;
  EXPECT_EQ(header_insert_params(open, clock), header_insert_params(closed, clock));
  open.bekleme.carikodu = "   ";
  try {
    // The code is checked after trimming, so three spaces count as missing. FAIL() is reached when
    // nothing is thrown; an exception of an unrelated type passes the handler and GoogleTest
    // reports it as a failure.
    header_insert_params(open, clock);
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Bekleme kaydında CARIKODU yok.");
  }
}

// Two units at 100 with VAT, sold for 170. Without the 20 % VAT that is 100 / 1.2 = 83.333333 per
// unit and 166.666667 for both; less 25 (15 %) it leaves 141.666667, or 70.833333 per unit.
FaturahrInput sample_line() {
  return FaturahrInput{.blkodu = 501, .blftkodu = 98377, .blstkodu = 12, .stok_kodu = "A-100",
                       .stok_adi = "Elma", .birim = "KG", .miktar = 2, .kpb_kdvli_fy = 100,
                       .kpb_kdv_haricfy = 70.833333, .kdv_orani = 20, .depo_adi = "TurguzluDepo",
                       .ekbilgi_1 = "7", .ekbilgi_4 = "1", .barkodu = std::string(60, '8'),
                       .kdv_durumu = 1, .sira_no = 1, .isk_oran_1 = 15, .isk_tutar_1 = 25,
                       .kpb_ind_fiyat = 83.333333, .kpb_ara_tutar = 166.6666667,
                       .kpb_ind_tutar = 141.666667, .kpb_kdvli_tutar = 170};
}

// Covers the rounding to six decimals, 166.6666667 to 166.666667, and the cut of a 60-character
// barcode to 50. KPB_TOPLAM_TUTAR repeats the amount before the discount, while KPB_IND_TUTAR
// holds the one after it.
TEST(Faturahr, WholeRowMatchesTheTable) {
  auto row = faturahr_insert_params(sample_line());
  expect_row(row, FATURAHR_COLUMNS, {
      {"BLKODU", 501}, {"BLFTKODU", 98377}, {"BLSTKODU", 12}, {"STOKKODU", "A-100"},
      {"STOK_ADI", "Elma"}, {"BIRIMI", "KG"}, {"BIRIMI_2", "KG"}, {"MIKTARI", 2.0},
      {"MIKTARI_2", 2.0}, {"KPB_FIYATI", 100.0}, {"KPB_KDV_HARICFY", 70.833333},
      {"KPB_IND_FIYAT", 83.333333}, {"KPB_ARA_TUTAR", 166.666667}, {"KPB_IND_TUTAR", 141.666667},
      {"DVZ_KDV_HARICFY", 0.0}, {"DVZ_IND_FIYAT", 0.0}, {"DVZ_ARA_TUTAR", 0.0},
      {"DVZ_IND_TUTAR", 0.0}, {"BIRIM_CARPANI", 1}, {"ISK_ORAN_CARI", 0}, {"ISK_TUTAR_CARI", 0},
      {"ISK_SNTUTAR_CARI", 0}, {"ISK_ORAN_1", 15.0}, {"ISK_TUTAR_1", 25.0}, {"ISK_SNTUTAR_1", 0},
      {"ISK_ORAN_2", 0}, {"ISK_TUTAR_2", 0}, {"ISK_SNTUTAR_2", 0}, {"ISK_ORAN_3", 0},
      {"ISK_TUTAR_3", 0}, {"ISK_SNTUTAR_3", 0}, {"ISK_ORAN_STOK", 0}, {"ISK_TUTAR_STOK", 0},
      {"ISK_OZEL", 0}, {"ISK_SNTUTAR_OZEL", 0}, {"OTV_ORANI", 0}, {"OTV_TUTARI", 0},
      {"OTVLI_TOPLAM", 0}, {"KDV_ORANI", 20.0}, {"KPB_TOPLAM_TUTAR", 166.666667},
      {"KPB_KDVLI_TUTAR", 170.0}, {"DVZ_TOPLAM_TUTAR", 0.0}, {"DVZ_KDVLI_TUTAR", 0.0},
      {"DEPO_ADI", "TurguzluDepo"}, {"EKBILGI_1", "7"}, {"EKBILGI_4", "1"},
      {"ISK_SNTUTAR_STOK", 0}, {"BARKODU", std::string(50, '8')}, {"VADE_GUNU", 0},
      {"OTV_BIRIMI", 0}, {"OIV_ORANI", 0}, {"OIV_TUTARI", 0}, {"KPBDVZ", 1},
      {"KPB_FIYATI_2", 100.0}, {"ISK_TUTAR_CARI_DVZ", 0}, {"ISK_SNTUTAR_CARI_DVZ", 0},
      {"ISK_TUTAR_1_DVZ", 0}, {"ISK_SNTUTAR_1_DVZ", 0}, {"ISK_TUTAR_2_DVZ", 0},
      {"ISK_SNTUTAR_2_DVZ", 0}, {"ISK_TUTAR_3_DVZ", 0}, {"ISK_SNTUTAR_3_DVZ", 0},
      {"ISK_TUTAR_STOK_DVZ", 0}, {"ISK_OZEL_DVZ", 0}, {"ISK_SNTUTAR_OZEL_DVZ", 0},
      {"ISK_SNTUTAR_STOK_DVZ", 0}, {"KDV_DURUMU", 1}, {"SIRA_NO", 1}, {"TEVKIFAT_ORANI_1", 0},
      {"TEVKIFAT_ORANI_2", 0}, {"KDV_85_KULLAN", 0}, {"SERINO_KULLAN", 0},
      {"DEPOZITO_BLSTKODU", 0},
  });
}

TEST(Faturahr, AmountsDefaultToUnitTimesQuantity) {
  FaturahrInput in = sample_line();
  in.kpb_ind_fiyat.reset();
  in.kpb_ara_tutar.reset();
  in.kpb_ind_tutar.reset();
  in.kpb_kdvli_tutar.reset();
  in.miktar = 3;
  in.kpb_kdv_haricfy = 0.1234567;
  in.kpb_kdvli_fy = 0.15;
  auto row = faturahr_insert_params(in);
  // Looks a value up by column name. An unknown name gives a default Value, not a failure of its
  // own as in col().
  auto at = [&](std::string_view name) {
    for (size_t i = 0; i < FATURAHR_COLUMNS.size(); ++i)
      if (FATURAHR_COLUMNS[i] == name) return row[i];
    return Value();
  };
  EXPECT_EQ(at("KPB_IND_FIYAT"), Value(0.1234567));
  EXPECT_EQ(at("KPB_ARA_TUTAR"), Value(0.37037));
  EXPECT_EQ(at("KPB_TOPLAM_TUTAR"), Value(0.37037));
  EXPECT_EQ(at("KPB_IND_TUTAR"), Value(0.37037));
  EXPECT_EQ(at("KPB_KDVLI_TUTAR"), Value(0.45));
}

// STOKHR mixes bound values with constants written into the SQL, so the parameter row is shorter
// than the column list: 22 values for 33 columns. The names of the bound columns are gathered
// first and then compared with the row in order.
TEST(Stokhr, BoundValuesAndStatement) {
  // 10 x 14.166667 gives the 141.666667 within rounding. The quantity lands in four columns:
  // MIKTARI, MIKTAR_2, KPB_CMIK and KPB_CMIK_M.
  StokhrInput in{.blkodu = 9001, .blstkodu = 12, .evrak_no = "GR0144", .aciklama = "Elma",
                 .miktar = 10, .kpb_haric_tutar = 141.666667, .kpb_haric_fiyat = 14.166667,
                 .carikodu = "C001", .depo_adi = "Merkez", .entegrasyon = "FT_98377",
                 .kaydeden = "sa", .ekbilgi_1 = "7", .ekbilgi_4 = "2", .birim = "ADET",
                 .sube_kodu = " ", .blfhkodu = 501, .source_app = std::string(35, 's')};
  auto row = stokhr_insert_params(in);
  std::vector<std::string_view> bound;
  // An empty literal marks a column filled through a ? placeholder; the others, such as DEVIR or
  // TARIHI, carry their SQL text.
  for (const auto& c : STOKHR_COLUMNS)
    if (c.literal.empty()) bound.push_back(c.name);
  ASSERT_EQ(bound.size(), STOKHR_BOUND_COUNT);
  std::vector<std::pair<std::string_view, Value>> expected = {
      {"BLKODU", 9001}, {"BLSTKODU", 12}, {"EVRAK_NO", "GR0144"}, {"ACIKLAMA", "Elma"},
      {"MIKTARI", 10.0}, {"KPB_TUTARI", 141.666667}, {"KPB_FIYATI", 14.166667},
      {"CARIKODU", "C001"}, {"DEPO_ADI", "Merkez"}, {"MIKTAR_2", 10.0}, {"KPB_CMIK", 10.0},
      {"KPB_CTUT", 141.666667}, {"ENTEGRASYON", "FT_98377"}, {"KAYDEDEN", "sa"},
      {"EKBILGI_1", "7"}, {"EKBILGI_4", "2"}, {"BIRIM_2", "ADET"}, {"SUBE_KODU", Null{}},
      {"BLFHKODU", 501}, {"SOURCE_APP", std::string(30, 's')}, {"KPB_CMIK_M", 10.0},
      {"KPB_CFYT_M", 14.166667}};
  ASSERT_EQ(row.size(), expected.size());
  for (size_t i = 0; i < row.size(); ++i) {
    EXPECT_EQ(bound[i], expected[i].first);
    EXPECT_EQ(row[i], expected[i].second) << expected[i].first;
  }
  in.sube_kodu = " TRG ";
  in.source_app.reset();
  row = stokhr_insert_params(in);
  // Positions among the bound values, counted from 0: 17 is SUBE_KODU and 19 is SOURCE_APP. They
  // shift if a bound column is added before them.
  EXPECT_EQ(row[17], Value("TRG"));
  EXPECT_EQ(row[19], Value("whizlisatis8"));

  // The whole text is pinned because the ? marks must stand in the order of the values built
  // above; reordering one side alone would put values into the wrong columns.
  EXPECT_EQ(build_stokhr_insert_sql_firebird(),
            "INSERT INTO STOKHR (BLKODU, BLSTKODU, TUTAR_TURU, TARIHI, EVRAK_NO, ACIKLAMA, "
            "MIKTARI, KPB_TUTARI, KPB_FIYATI, CARIKODU, DOVIZ_KULLAN, KPBDVZ, DOVIZ_HES_ISLE, "
            "DEPO_ADI, MIKTAR_2, KPB_CMIK, KPB_CTUT, ENTEGRASYON, DEVIR, IADE, SILINDI, KAYDEDEN, "
            "EKBILGI_1, EKBILGI_4, MALIYETE_EKLE, BIRIM_2, SUBE_KODU, BLFHKODU, SOURCE_APP, "
            "KAYIT_TARIHI, KPB_CMIK_M, KPB_CFYT_M, TRANSFER_IRSALIYESI) VALUES (?, ?, 0, "
            "CURRENT_TIMESTAMP, ?, ?, ?, ?, ?, ?, 0, 1, 0, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?, 1, ?, "
            "?, ?, ?, CURRENT_TIMESTAMP, ?, ?, 0)");
  // The time constant depends on the dialect: SQL Server gets GETDATE() where the Firebird text
  // has CURRENT_TIMESTAMP.
  EXPECT_NE(build_stokhr_insert_sql(Dialect::sqlserver, "[W]..STOKHR").find("GETDATE(), ?, ?"),
            std::string::npos);
}

// ENTEGRASYON is built from the invoice key: FTO_ plus blftkodu here, FTK_ plus the same key in
// the collection row, which keeps the two entries of one invoice apart. The document number is cut
// to 20 characters, and an empty kaydeden, currency or source_app gets its default.
TEST(Carihr, DebitRowMatchesTheTable) {
  CarihrBorcInput in{.blkodu = 300, .blcrkodu = 55, .evrak_no = "GR0144-ABCDEFGHIJKLMNOP",
                     .aciklama = "Elma", .blftkodu = 98377, .tutar = 170.5, .kaydeden = "",
                     .doviz_birimi = "", .islem_turu = 9, .source_app = "", .now = kMoment};
  auto row = carihr_borc_params(in);
  expect_row(row, CARIHR_BORC_COLUMNS, {
      {"BLKODU", 300}, {"BLCRKODU", 55}, {"EVRAK_NO", "GR0144-ABCDEFGHIJKLM"}, {"TARIHI", kAt},
      {"VADESI", kDay}, {"KPBDVZ", 1}, {"DOVIZ_BIRIMI", "$"}, {"ACIKLAMA", "Elma"},
      {"ENTEGRASYON", "FTO_98377"}, {"KPB_BTUT", 170.5}, {"KAYDEDEN", "sa"}, {"ISLEM_TURU", 9},
      {"FATURA_DURUMU", 1}, {"SILINDI", 0}, {"SOURCE_APP", "whizlisatis8"}, {"KAYIT_TARIHI", kAt},
  });
  // "$" only when empty; otherwise cut to 4 as given, not trimmed.
  for (auto [given, want] : {std::pair{"EURUSD", "EURU"}, {" TL ", " TL "}, {" USD ", " USD"}, {"  ", "  "}}) {
    in.doviz_birimi = given;
    // Index 6 is DOVIZ_BIRIMI. The header trims this value and cuts it to 5, so one setting can
    // end up as "EURUS" there and "EURU" here.
    EXPECT_EQ(carihr_borc_params(in)[6], Value(want)) << given;
  }
}

TEST(Carihr, CollectionRowMatchesTheTable) {
  // The description is cut from 130 to 100 characters and the cash box name to its first 20, which
  // end at "ADI". The amount goes to KPB_ATUT, where the debit row uses KPB_BTUT.
  CarihrTahsilatInput in{.blkodu = 301, .blcrkodu = 55, .evrak_no = "GR0144",
                         .aciklama = std::string(130, 'z'), .blftkodu = 98377, .tutar = 170.5,
                         .kasa_adi = "MERKEZ KASA UZUN ADI 1234", .kaydeden = "kasiyer",
                         .islem_turu = 3, .source_app = "whizlisatis8", .now = {}};
  // now is left empty in the input, so the row's times have to come from this clock; the debit and
  // cash box tests set now instead.
  util::FixedClock clock(kMoment);
  auto row = carihr_tahsilat_params(in, clock);
  expect_row(row, CARIHR_TAHSILAT_COLUMNS, {
      {"BLKODU", 301}, {"BLCRKODU", 55}, {"EVRAK_NO", "GR0144"}, {"TARIHI", kAt},
      {"VADESI", kDay}, {"KPBDVZ", 1}, {"ACIKLAMA", std::string(100, 'z')},
      {"KASA_ADI", "MERKEZ KASA UZUN ADI"}, {"ENTEGRASYON", "FTK_98377"}, {"KPB_ATUT", 170.5},
      {"KAYDEDEN", "kasiyer"}, {"ISLEM_TURU", 3}, {"SILINDI", 0},
      {"SOURCE_APP", "whizlisatis8"}, {"KAYIT_TARIHI", kAt},
  });
}

// BLCHKODU carries 301, the key the collection test gives its CARIHR row. A kaydeden of blanks
// counts as empty and becomes "sa".
TEST(Kasahr, RowMatchesTheTable) {
  KasahrInput in{.blkodu = 40, .evrak_no = "GR0144", .kasa_adi = "MERKEZ KASA",
                 .aciklama = "Elma", .blchkodu = 301, .tutar = 170.5, .blcrkodu = 55,
                 .kaydeden = "  ", .source_app = "app", .now = kMoment};
  auto row = kasahr_insert_params(in);
  expect_row(row, KASAHR_COLUMNS, {
      {"BLKODU", 40}, {"TARIHI", kAt}, {"EVRAK_NO", "GR0144"}, {"KPBDVZ", 1},
      {"KASA_ADI", "MERKEZ KASA"}, {"ACIKLAMA", "Elma"}, {"BLCHKODU", 301},
      {"KPB_GLTUT", 170.5}, {"KAYDEDEN", "sa"}, {"BLCRKODU", 55}, {"SOURCE_APP", "app"},
      {"KAYIT_TARIHI", kAt},
  });
  // Unlike STOKHR, this statement holds no constants: 12 columns and 12 placeholders, so both time
  // columns are bound from now.
  EXPECT_EQ(build_kasahr_insert_sql("KASAHR"),
            "INSERT INTO KASAHR (BLKODU, TARIHI, EVRAK_NO, KPBDVZ, KASA_ADI, ACIKLAMA, BLCHKODU, "
            "KPB_GLTUT, KAYDEDEN, BLCRKODU, SOURCE_APP, KAYIT_TARIHI) VALUES (?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?)");
}

// A blank name or a code of 0 gives the default: "whizlisatis8", 9 for the debit and 3 for the
// collection. Values that are set pass through, the name trimmed.
TEST(InsertSettings, FallbacksOfTheTriple) {
  auto s = erp_insert_settings(" ", 0, 0);
  EXPECT_EQ(s.source_app, "whizlisatis8");
  EXPECT_EQ(s.borc_islem_turu, 9);
  EXPECT_EQ(s.tahsilat_islem_turu, 3);
  s = erp_insert_settings(" myapp ", 12, 4);
  EXPECT_EQ(s.source_app, "myapp");
  EXPECT_EQ(s.borc_islem_turu, 12);
  EXPECT_EQ(s.tahsilat_islem_turu, 4);
}

}  // namespace
}  // namespace qorvel::invoice

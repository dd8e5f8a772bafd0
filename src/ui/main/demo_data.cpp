/*
 * Supplies fixed records built in memory, so the window can be filled without a database. The
 * first two share one product list and the third has none, which exercises the empty case.
 */
#include "ui/main/demo_data.h"

namespace qorvel::ui {

const std::string& demo_product_list() {
  // Built once on the first call, so the returned reference stays valid until the program ends.
  static const std::string text =
      "<[ProductList]>"
      "[RecNo1]^BBLKODU=1^BSTOKKODU=ST02752^BBARKODU=8694470003702"
      "^BSTOK_ADI=2dk7530m Ttec Micro Usb Kablosu^BMIKTARI=1^BBIRIMI=ADET^BKDV_ORANI=20"
      "^BKPB_KDV_HARICFY=414.166666666667^BKPB_KDV_DAHILFY=497^BKPB_KDV_DAHILTUTAR=497^B"
      "[RecNo2]^BBLKODU=2^BSTOKKODU=ST01100^BSTOK_ADI=Ornek Urun 2^BMIKTARI=3^BKDV_ORANI=10"
      "^BKPB_KDV_DAHILFY=120^BKPB_KDV_DAHILTUTAR=360"
      "</[ProductList]>";
  return text;
}

std::vector<db::BeklemeRow> demo_rows() {
  std::vector<db::BeklemeRow> rows(3);
  rows[0].blkodu = 10042;
  rows[0].bekleme_adi = "Masa 12 - Öğle";
  rows[0].carikodu = "AK02149";
  rows[0].unvani = "Örnek Müşteri A.Ş.";
  // Matches the product list: the BKPB_KDV_DAHILTUTAR values 497 and 360 add up to 857.
  rows[0].toplam = 857.0;
  rows[0].dataset = demo_product_list();
  rows[0].sube_kodu = "TRG";
  rows[0].kdv_durumu = 1;
  rows[0].fis_notu = "Demo kayıt";
  rows[0].fat_tarihi = "2026-05-22";

  rows[1].blkodu = 10041;
  rows[1].bekleme_adi = "Paket Servis #88";
  rows[1].carikodu = "AK02150";
  rows[1].fatura_no = "EASF14280";
  rows[1].unvani = "Demo Cari Ltd.";
  // This total is independent of the shared list, whose lines still add up to 857.
  rows[1].toplam = 1240.5;
  rows[1].dataset = demo_product_list();
  rows[1].sube_kodu = "MANISA";
  rows[1].kdv_durumu = 1;
  rows[1].fat_tarihi = "2026-05-21";

  rows[2].blkodu = 10038;
  rows[2].bekleme_adi = "Bekleme - Toptan";
  rows[2].carikodu = "AK01999";
  rows[2].unvani = "Toptan Bayi";
  rows[2].toplam = 0.0;
  // The dataset stays unset here.
  rows[2].sube_kodu = "TRG";
  rows[2].kdv_durumu = 0;
  rows[2].fis_notu = "Ürün yok test";
  return rows;
}

}  // namespace qorvel::ui

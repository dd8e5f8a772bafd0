#include "ui/transfer/stok_uyari_rows.h"

#include "util/text.h"

namespace qorvel::ui {

std::array<std::string, 4> stok_uyari_cells(const invoice::StokYetersizlik& s) {
  std::string kod = util::trim(s.stok_kodu);
  if (kod.empty()) kod = util::trim(s.barkod);
  if (kod.empty()) kod = "—";
  const std::string ad = s.stok_adi.empty() ? std::string("—") : util::utf8_left(s.stok_adi, 48);
  return {kod, ad, invoice::stok_qty_text(s.istenen), invoice::stok_qty_text(s.kalan)};
}

std::string stok_uyari_subtitle(size_t count) {
  return std::to_string(count) + " üründe kalan miktar istenenden az — yine de aktarabilirsiniz";
}

}  // namespace qorvel::ui

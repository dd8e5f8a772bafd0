/*
 * Turns stock shortages into the display texts of the warning window, without touching a widget.
 * Missing values become "—", so no cell is left blank by an empty code or name.
 */
#include "ui/transfer/stok_uyari_rows.h"

#include <algorithm>

#include "util/text.h"

namespace qorvel::ui {

// The barcode stands in for a blank stock code: a code of two spaces with barcode 869 gives "869".
// The name is cut to 48.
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

// `row` and `products` of each sale must be set; they are read unchecked.
std::vector<std::string> shortage_sales(const std::vector<invoice::StokYetersizlik>& shortages,
                                        const std::vector<StokSale>& sales) {
  std::vector<std::string> out;
  for (const auto& s : shortages) {
    // A key set made from this one shortage ties a matching product to it and not to another
    // shortage in the list.
    const std::set<std::string> keys = invoice::shortage_match_keys({s});
    std::vector<std::string> names;
    for (const StokSale& sale : sales) {
      const bool takes = std::any_of(sale.products->begin(), sale.products->end(), [&](const auto& p) {
        return invoice::product_has_shortage(p, keys);
      });
      if (!takes) continue;
      std::string title = util::trim(sale.row->unvani);
      if (title.empty()) title = util::trim(sale.row->bekleme_adi);
      names.push_back("BLKODU " + std::to_string(sale.row->blkodu) + " · " + (title.empty() ? "—" : title));
    }
    // A shortage without a sale still gets an entry, which keeps the result the same length as
    // `shortages`, index for index.
    out.push_back(names.empty() ? "—" : util::join(names, ", "));
  }
  return out;
}

}  // namespace qorvel::ui

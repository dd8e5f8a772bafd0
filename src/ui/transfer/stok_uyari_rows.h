#pragma once
// Texts of the stock warning window.
#include <array>
#include <string>
#include <vector>

#include "invoice/stok_kontrol.h"

namespace qorvel::ui {

// kod, ad, istenen, kalan.
std::array<std::string, 4> stok_uyari_cells(const invoice::StokYetersizlik& s);
// "{n} üründe kalan miktar istenenden az — yine de aktarabilirsiniz".
std::string stok_uyari_subtitle(size_t count);

}  // namespace qorvel::ui

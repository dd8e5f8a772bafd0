#pragma once
// Texts of the stock warning window.
#include <array>
#include <string>
#include <vector>

#include "db/rows.h"
#include "invoice/stok_kontrol.h"
#include "parser/dataset.h"

namespace qorvel::ui {

// kod, ad, istenen, kalan.
std::array<std::string, 4> stok_uyari_cells(const invoice::StokYetersizlik& s);
// "{n} üründe kalan miktar istenenden az — yine de aktarabilirsiniz".
std::string stok_uyari_subtitle(size_t count);

// A sale of the transfer with the products it invoices.
struct StokSale {
  const db::BeklemeRow* row = nullptr;
  const std::vector<parser::BeklemeProduct>* products = nullptr;
};
// For each shortage, the sales whose products take from its card:
// "BLKODU 1003 · Örnek Müşteri A.Ş." (title, else the sale's name), joined by ", ".
std::vector<std::string> shortage_sales(const std::vector<invoice::StokYetersizlik>& shortages,
                                        const std::vector<StokSale>& sales);

}  // namespace qorvel::ui

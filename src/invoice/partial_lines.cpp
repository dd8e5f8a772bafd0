/*
 * Copies products into history lines in their given order, the amount computed by
 * product_line_total, so an empty input gives an empty list.
 */
#include "invoice/partial_lines.h"

namespace qorvel::invoice {

std::vector<archive::PartialProductLine> product_dicts_from_bekleme(const std::vector<parser::BeklemeProduct>& products) {
  std::vector<archive::PartialProductLine> lines;
  lines.reserve(products.size());
  for (const auto& p : products)
    lines.push_back({p.rec_no, p.stok_kodu, p.barkodu, p.stok_adi, p.miktari, parser::product_line_total(p)});
  return lines;
}

}  // namespace qorvel::invoice

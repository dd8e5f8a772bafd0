#pragma once
// Stock sufficiency: what the products would take out of stock against what
// the ERP has on hand. Never writes, never blocks a transfer by itself.
#include <set>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/erp_client.h"
#include "parser/dataset.h"

namespace qorvel::invoice {

struct StokYetersizlik {
  std::string stok_kodu;
  std::string stok_adi;
  double istenen = 0.0;
  double kalan = 0.0;
  std::string barkod;
};

// One product line as the check sees it.
struct StokTalep {
  std::string lookup_code;  // barcode, else stock code
  std::string stok_kodu;
  std::string stok_adi;
  std::string barkodu;
  double miktar = 0.0;
};

StokTalep stok_talep(const parser::BeklemeProduct& product);

// Unresolved products first (in order), then each card whose summed demand
// exceeds its stock on hand by more than 0.000001 (order of first appearance).
// Database errors propagate.
std::vector<StokYetersizlik> check_stok_yeterli(db::ErpClient& client, db::Connection& con,
                                                const std::vector<StokTalep>& lines);
// The products of one or more pending records, in order.
std::vector<StokYetersizlik> check_stok_yeterli(db::ErpClient& client, db::Connection& con,
                                                const std::vector<parser::BeklemeProduct>& products);

// Non-empty trimmed stock codes and barcodes of the shortages.
std::set<std::string> shortage_match_keys(const std::vector<StokYetersizlik>& shortages);
// Whether a product's trimmed stock code, barcode or lookup code is among the keys.
bool product_has_shortage(const StokTalep& product, const std::set<std::string>& keys);
bool product_has_shortage(const parser::BeklemeProduct& product, const std::set<std::string>& keys);

// Quantity text of the shortage lists (2.5, 0.125, 7).
std::string stok_qty_text(double v);

}  // namespace qorvel::invoice

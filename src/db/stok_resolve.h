#pragma once
// Matching point-of-sale products to ERP stock cards (STOK), stock on hand and
// the "not found" message. Written once on top of ErpClient, so both backends
// search the same way; only the databases searched differ (stok_databases).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/erp_client.h"
#include "parser/dataset.h"

namespace qorvel::db {

// A match: found when blkodu is present. A miss carries the looked-up text as
// stok_kodu and empty name and barcode.
struct StokMatch {
  std::string stok_kodu;
  std::optional<int64_t> blkodu;
  std::string stok_adi;
  std::string barkodu;
  bool found() const { return blkodu.has_value(); }
};

// What a product line offers for the search (BeklemeProduct's fields).
struct StokLookup {
  std::string barkodu;
  std::string stok_kodu;
  std::string stok_adi;
};

// Barcode forms to try, in order (trimmed, compact, GTIN-14/EAN-13 variants,
// without leading zeros); none for a blank code.
std::vector<std::string> barcode_candidates(std::string_view code);

// Row of STOKKODU, BLKODU, STOK_ADI, BARKODU (or none) to a match.
StokMatch unpack_stok_row(const Row* row, std::string_view lookup);

// One database (ignored on Firebird): STOK by barcode (then the extra-barcode
// tables that exist) or by stock code.
StokMatch resolve_stok_in_db(ErpClient& client, Connection& con, std::string_view lookup, bool by_barcode,
                             std::string_view database);
// Every database of the stock-move order / the invoice-line order.
StokMatch resolve_stok(ErpClient& client, Connection& con, std::string_view lookup, bool by_barcode);
StokMatch resolve_stok_faturahr(ErpClient& client, Connection& con, std::string_view lookup, bool by_barcode);
// A card whose trimmed name equals `adi` and is the only one with that name.
StokMatch resolve_stok_by_adi(ErpClient& client, Connection& con, std::string_view adi, bool faturahr);
// Barcode variants, then the code as stock code and as barcode, then a unique name.
StokMatch resolve_product_stok(ErpClient& client, Connection& con, const StokLookup& product,
                               bool faturahr = false);
StokMatch resolve_product_stok(ErpClient& client, Connection& con, const parser::BeklemeProduct& product,
                               bool faturahr = false);

// BARKODU of a card, trimmed; "" for an absent/zero key or no row.
std::string fetch_stok_barkodu(ErpClient& client, Connection& con, std::optional<int64_t> blkodu);
// Stock on hand (sum KPB_GMIK − sum KPB_CMIK over live STOKHR rows) of the
// distinct non-zero keys, in one query; a key without moves maps to 0.
std::map<int64_t, double> get_stok_kalan_map(ErpClient& client, Connection& con,
                                             const std::vector<int64_t>& keys);

// The user's message for a product without a stock card.
std::string format_stok_not_found(const ErpClient& client, std::string_view lookup, bool by_barcode,
                                  std::string_view stok_adi = {}, int64_t rec_no = 0,
                                  std::string_view context = "FATURAHR");

}  // namespace qorvel::db

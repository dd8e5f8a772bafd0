#pragma once
// The POS product list (the DATASET column): reading it into products,
// unit prices and line totals, the block-numbering check that the POS
// enforces, and cutting blocks out of a stored list without re-serialising it.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/raw_fields.h"

namespace qorvel::parser {

inline constexpr std::string_view PRODUCT_LIST_OPEN = "<[ProductList]>";
inline constexpr std::string_view PRODUCT_LIST_CLOSE = "</[ProductList]>";
inline constexpr std::string_view EMPTY_PRODUCT_LIST = "<[ProductList]></[ProductList]>";
inline constexpr std::string_view CTRL_B = "\x02";
inline constexpr std::string_view CARET_B = "^B";
inline constexpr std::string_view CRLF = "\r\n";

struct BeklemeProduct {
  int64_t rec_no = 0;
  std::string stok_kodu;
  std::string barkodu;
  std::string stok_adi;
  double miktari = 1.0;
  std::string birimi = "ADET";
  double kdv_orani = 0.0;
  double kpb_kdv_haricfy = 0.0;
  double kpb_kdv_dahilfy = 0.0;
  double kpb_kdv_dahiltutar = 0.0;
  std::optional<RawFields> raw;

  // The key the ERP knows the product by: the barcode, else the stock code.
  std::string lookup_code() const;
  // A raw field's value; absent when there is no raw map or no such key.
  std::optional<std::string_view> raw_value(std::string_view key) const;

  friend bool operator==(const BeklemeProduct&, const BeklemeProduct&) = default;
};

// Never fails: unknown shapes fall back to defaults, blocks without fields are
// skipped. Block numbers read in full; beyond 64 bits as the largest 64-bit number.
std::vector<BeklemeProduct> parse_dataset(std::optional<std::string_view> text);

double product_unit_kdv_dahil(const BeklemeProduct& p);
double product_unit_kdv_haric(const BeklemeProduct& p);
// VAT-inclusive line total; never negative.
double product_line_total(const BeklemeProduct& p);
// The record's VAT-inclusive total, 2 decimals.
double compute_toplam(const std::vector<BeklemeProduct>& products);

// "\x02", "^B" or "\r\n".
std::string detect_dataset_separator(std::string_view text);

// The POS deletes a pending record whose block numbers and BLKODU fields
// disagree; (true, "OK") or (false, the first violation).
std::pair<bool, std::string> verify_dataset_recno_blkodu(std::string_view text);

// Cuts the blocks with the given numbers out of the stored text; every other
// byte stays. Kept blocks are renumbered 1..n together with their BLKODU.
std::string remove_recnos_from_dataset(std::optional<std::string_view> stored,
                                       const std::set<int64_t>& rec_nos, bool renumber = true);

// Copies numbered 1, 2, ... in order.
std::vector<BeklemeProduct> renumber_products(std::vector<BeklemeProduct> products);

}  // namespace qorvel::parser

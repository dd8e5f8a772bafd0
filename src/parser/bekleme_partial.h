#pragma once
// Plans the rewrite of a pending record after some of its products were
// invoiced: the stored product list is cut, never rebuilt, and the totals,
// blobs and receipt note follow the products that are left.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/dataset.h"

namespace qorvel::parser {

inline constexpr std::string_view PARTIAL_NOTE_PREFIX = "kısmi:";

// The columns of a full pending record as the database gave them: name and
// raw text or bytes, absent for NULL. Names are matched without letter case.
using FullRowTexts = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct PartialBeklemePlan {
  int64_t blkodu = 0;
  std::vector<BeklemeProduct> remaining;
  double old_total = 0.0;
  double new_total = 0.0;
  int transferred_count = 0;
  int remaining_count = 0;
  std::string dataset;
  std::optional<std::string> odeme_blob;
  std::optional<std::string> genel_blob;
  bool clear_odeme_blob = false;
  std::string fis_notu;
  bool delete_record = false;
  std::string dataset_mode = "surgical";
  std::string separator = "\r\n";
};

// The live products that the chosen ones stand for, in the chosen order.
// Throws ValueError when one of them is no longer in the record.
std::vector<BeklemeProduct> resolve_transferred(const std::vector<BeklemeProduct>& live,
                                                const std::vector<BeklemeProduct>& chosen);

std::string build_partial_fis_notu(std::optional<std::string_view> old_note,
                                   std::string_view fatura_no, int transferred_count,
                                   int remaining_count);

// A column's text (UTF-8, else cp1254, else Latin-1); absent when missing,
// NULL or blank.
std::optional<std::string> full_row_text(const FullRowTexts& row, std::string_view column);

// Throws ValueError with the reason when the record cannot be rewritten safely.
PartialBeklemePlan plan_partial_bekleme_update(
    int64_t blkodu, const std::vector<BeklemeProduct>& all_products,
    const std::vector<BeklemeProduct>& transferred, std::optional<double> row_toplam,
    std::optional<std::string_view> row_fis_notu, const FullRowTexts* full_row,
    std::string_view fatura_no = "", std::optional<std::string_view> original_dataset = {});

}  // namespace qorvel::parser

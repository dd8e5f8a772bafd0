#pragma once
// A sale's figures from its stored columns, whether a pending row or an archive copy.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive_row.h"
#include "db/rows.h"
#include "report/day_facts.h"

namespace qorvel::report {

// A column's text by name; absent when missing or null.
using ColumnText = std::function<std::optional<std::string>(std::string_view name)>;

SaleRecord sale_record(const ColumnText& column);
SaleRecord sale_record(const archive::ArchiveRow& row);
SaleRecord sale_record(const db::BeklemeFullRecord& row);

// What the sale's total leaves out of its products' gross as a document
// discount (invoices carry line discounts only); 0 without one.
double document_discount(double toplam, const std::optional<std::string>& dataset,
                         const std::optional<std::string>& genel_blob);

}  // namespace qorvel::report

#pragma once
// The money, quantity and rate columns the invoice service writes into each
// ERP table: the trail records their values, verification reads them back.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/invoice_trail.h"
#include "db/value.h"

namespace qorvel::invoice {

// Columns of `table` ("FATURA", "FATURAHR", "STOKHR", "CARIHR", "KASAHR") in
// the table's column order; empty for any other name. Also the allow-list of
// column names a trail file may bring into a query.
const std::vector<std::string_view>& amount_columns(std::string_view table);
bool is_amount_column(std::string_view table, std::string_view column);
// Quantity columns are compared at the quantity tolerance, the rest as money.
bool is_quantity_column(std::string_view column);

// The values of the amount columns among a row's bound parameters, whose
// column names `bound` gives in order; numbers only.
archive::WrittenRow written_row(std::string_view table, int64_t blkodu, std::span<const std::string_view> bound,
                                const db::Params& params);

}  // namespace qorvel::invoice

#pragma once
// The values an invoice would store, checked before anything is written: a
// number no ERP column can hold refuses the invoice; a negative quantity is
// only worth a look before confirming.
#include <optional>
#include <string>
#include <vector>

#include "invoice/fatura_header.h"
#include "parser/dataset.h"

namespace qorvel::invoice {

// The first value of the lines or of the header totals that is not finite, is
// too large for a double column to keep at the decimals the program keeps
// (6 on lines, 2 on the header), or is a rate outside 0-100. Absent when every
// value fits. The text names the product and the value.
std::optional<std::string> value_problem(const std::vector<parser::BeklemeProduct>& products,
                                         const FaturaTotals& totals);

// One line per product whose quantity is below zero.
std::vector<std::string> negative_quantity_warnings(const std::vector<parser::BeklemeProduct>& products);

}  // namespace qorvel::invoice

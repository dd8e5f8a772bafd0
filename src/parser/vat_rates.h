#pragma once
// The VAT of a document split by rate, as a preview of mixed rates shows it.
#include <utility>
#include <vector>

#include "parser/iskonto.h"

namespace qorvel::parser {

// (rate, VAT) in rising rate order, adding up to `totals.kdv` to the cent;
// one pair (the header's rate) when the lines share one rate.
std::vector<std::pair<double, double>> vat_by_rate(const std::vector<BeklemeProduct>& products,
                                                   const AltIskonto& iskonto, const IskontoTotals& totals);

}  // namespace qorvel::parser

#pragma once
// The products of a partial transfer as its history records them.
#include <vector>

#include "archive/partial_transfers.h"
#include "parser/dataset.h"

namespace qorvel::invoice {

// `tutar` is the VAT-included line amount.
std::vector<archive::PartialProductLine> product_dicts_from_bekleme(const std::vector<parser::BeklemeProduct>& products);

}  // namespace qorvel::invoice

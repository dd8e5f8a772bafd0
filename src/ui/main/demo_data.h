#pragma once
// The three fixed records shown in demo mode.
#include <string>
#include <vector>

#include "db/rows.h"

namespace qorvel::ui {

// DATASET product list of the demo records: two products, "^B" separators.
const std::string& demo_product_list();
// 10042 (open, TRG), 10041 (invoiced, MANISA), 10038 (no products).
std::vector<db::BeklemeRow> demo_rows();

}  // namespace qorvel::ui

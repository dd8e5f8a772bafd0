#pragma once
// The invoice lines that carry pending sales, as a run finds them in the
// lines its program has already read: only lines written since the last run
// (and a band below its mark, for late commits) are read again.
#include <cstdint>
#include <map>
#include <set>

#include "db/connection.h"
#include "db/erp_client.h"
#include "db/erp_memory.h"

namespace qorvel::invoice {

// Brings `span` to the lines with keys in (from, upto]; lines above
// `upto - late` that it held are read again.
void bring_span_up_to(db::ErpClient& client, db::Connection& con, db::SaleLines::Span& span, int64_t from,
                      int64_t upto, int64_t late);

// Lines per invoice of each wanted sale, among the span's lines up to `upto`.
using SaleLineCounts = std::map<int64_t, std::map<int64_t, int>>;  // sale -> invoice -> lines
SaleLineCounts sale_lines_in(const db::SaleLines::Span& span, const std::set<int64_t>& sales, int64_t upto);

}  // namespace qorvel::invoice

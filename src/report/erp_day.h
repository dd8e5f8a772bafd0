#pragma once
// The ERP invoices that hold a range's sales, read set-wise: a few statements
// for the whole range, never one per sale.
#include <cstdint>
#include <vector>

#include "db/connection.h"
#include "db/erp_client.h"
#include "report/day_facts.h"

namespace qorvel::report {

// Keys of a statement's IN list.
inline constexpr size_t KEYS_PER_QUERY = 100;

// Invoices dated in the range, and the invoices of `blftkodlari` (the trails'
// ones, wherever dated), live or not, each with its lines by sale key and the
// cash box of its collection.
void read_day_invoices(db::ErpClient& client, db::Connection& con, const std::vector<int64_t>& blftkodlari,
                       DayFacts& facts);

// Invoices written over the last `lookback` line keys whose lines carry one of
// `sales`, added when not yet read.
void read_invoices_of_sales(db::ErpClient& client, db::Connection& con, const std::vector<int64_t>& sales,
                            DayFacts& facts, int64_t lookback);

// The day after "YYYY-MM-DD".
std::string next_day(const std::string& day);

}  // namespace qorvel::report

#pragma once
// Decides each sale's state from what was read, and adds up the day.
#include "report/day_facts.h"
#include "report/gunsonu_types.h"

namespace qorvel::report {

// Pure: no file or database is touched. Sales outside the query's branch are left out.
GunSonu reconcile(const DayFacts& facts);

}  // namespace qorvel::report

#pragma once
// The reconciliation as a file or a terminal reads it: CSV (";" between
// fields, decimal comma, as a Turkish spreadsheet opens it), JSON and text.
#include <string>

#include "report/gunsonu_types.h"
#include "util/json_file.h"

namespace qorvel::report {

// Header line, then one line per sale; lines end in CR LF. No byte-order mark.
std::string gunsonu_csv(const GunSonu& g);
util::Json gunsonu_json(const GunSonu& g);
// Summary figures, the totals tables and the attention list.
std::string gunsonu_text(const GunSonu& g);

// "1240,50": two decimals, decimal comma, no thousands separator.
std::string csv_money(double v);
// A CSV field: quoted when it holds ";", a quote or a line break; a text that
// a spreadsheet would run as a formula gets a leading apostrophe.
std::string csv_field(const std::string& text);

// "Tarih: 2026-12-18" or "Tarih: 2026-12-01 – 2026-12-18", then the branch.
std::string query_title(const GunSonuQuery& q);

}  // namespace qorvel::report

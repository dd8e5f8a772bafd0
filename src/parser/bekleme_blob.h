#pragma once
// Moves the KEY=number pairs of ODEME_BLOB / GENEL_BLOB to a new record total
// without understanding the rest of the text. Money already received is
// credited to the part that left first.
#include <optional>
#include <string>
#include <string_view>

namespace qorvel::parser {

std::optional<std::string> adjust_blob_totals(std::optional<std::string_view> text,
                                              double old_total, double new_total);

}  // namespace qorvel::parser

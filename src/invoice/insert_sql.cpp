/*
 * Builds INSERT texts by growing a name list and a value list in step, one entry per column. The
 * table reference goes in exactly as the caller gives it.
 */
#include "invoice/insert_sql.h"

#include <vector>

namespace qorvel::invoice {

namespace {
std::string_view server_now(Dialect d) {
  return d == Dialect::firebird ? "CURRENT_TIMESTAMP" : "GETDATE()";
}
}  // namespace

std::string build_insert_sql(Dialect dialect, std::string_view table_ref,
                             std::span<const InsertColumn> columns) {
  std::string names, values;
  for (const auto& c : columns) {
    if (!names.empty()) {
      names += ", ";
      values += ", ";
    }
    names += c.name;
    // A literal column takes no parameter, so the caller must bind values for the others only: A,
    // B with literal 0, and C give VALUES (?, 0, ?).
    if (c.literal.empty())
      values += "?";
    else if (c.literal == SERVER_NOW)
      values += server_now(dialect);
    else
      values += c.literal;
  }
  return "INSERT INTO " + std::string(table_ref) + " (" + names + ") VALUES (" + values + ")";
}

std::string build_insert_sql(std::string_view table_ref, std::span<const std::string_view> columns) {
  std::vector<InsertColumn> bound;
  bound.reserve(columns.size());
  for (auto c : columns) bound.push_back({c});
  // No column carries a literal here, so the dialect does not affect the text.
  return build_insert_sql(Dialect::firebird, table_ref, bound);
}

}  // namespace qorvel::invoice

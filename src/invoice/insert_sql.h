#pragma once
// INSERT statement texts built from the column lists of the row builders.
// Both backends use them: Firebird addresses tables by bare name, SQL Server
// as [db]..TABLE (the caller passes the quoted table reference).
#include <span>
#include <string>
#include <string_view>

namespace qorvel::invoice {

enum class Dialect { firebird, sqlserver };

// A column is bound as a parameter unless it carries a literal; the literal
// SERVER_NOW stands for the database server's clock in either dialect.
struct InsertColumn {
  std::string_view name;
  std::string_view literal = {};
};
inline constexpr std::string_view SERVER_NOW = "\x01now";

// "INSERT INTO {table} (A, B, ...) VALUES (?, 0, CURRENT_TIMESTAMP, ...)".
std::string build_insert_sql(Dialect dialect, std::string_view table_ref,
                             std::span<const InsertColumn> columns);
// Every column bound.
std::string build_insert_sql(std::string_view table_ref, std::span<const std::string_view> columns);

}  // namespace qorvel::invoice

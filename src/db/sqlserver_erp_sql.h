#pragma once
// SQL Server statements of the ERP side that differ from Firebird: sequences,
// table existence, and the deletion of one invoice's rows.
#include <cstdint>
#include <string>
#include <vector>

#include "db/sqlserver_sql.h"

namespace qorvel::db::mssql {

// At most this many keys go into one "IN (…)" list.
constexpr size_t kKeysPerStatement = 200;

// "[db]..TABLE"
std::string erp_table(const std::string& db, const std::string& table);
std::string next_sequence(const std::string& db, const std::string& sequence);
// Database and table trimmed and upper-cased by the caller.
SqlStatement table_exists(const std::string& db, const std::string& table);

// "<head> IN (?, …)" for each chunk of keys; none for no keys.
std::vector<SqlStatement> in_chunks(const std::string& head, const std::vector<int64_t>& keys);

SqlStatement invoice_number(const std::string& db, int64_t blftkodu);
SqlStatement delete_kasahr_by_number(const std::string& db, const std::string& fatura_no);
SqlStatement delete_carihr_by_integration(const std::string& db, int64_t blftkodu);
SqlStatement delete_carihr_by_number(const std::string& db, const std::string& fatura_no, int64_t blftkodu);
SqlStatement faturahr_keys(const std::string& db, int64_t blftkodu);
SqlStatement delete_faturahr(const std::string& db, int64_t blftkodu);
SqlStatement delete_fatura(const std::string& db, int64_t blftkodu);

}  // namespace qorvel::db::mssql

#pragma once
// Running a schema script: statements separated by ";" (or the terminator of
// "SET TERM"), with comments and quoted texts kept intact.
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace qorvel::db {

// Statements in order, trimmed, without their terminator; "SET TERM" lines are consumed.
std::vector<std::string> split_sql_script(std::string_view text);

// Executes every statement in one transaction and commits at the end and at
// each "COMMIT"; other isql "SET" commands are skipped.
void run_sql_script(Connection& conn, std::string_view text);

}  // namespace qorvel::db

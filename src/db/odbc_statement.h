#pragma once
// A prepared ODBC statement. Internal to the ODBC layer.
#include <string>

#include "db/connection.h"
#include "db/odbc_handle.h"

namespace qorvel::db::odbc {

class OdbcStatement : public Statement {
 public:
  OdbcStatement(SQLHDBC dbc, const std::string& sql);
  ResultSet execute(const Params& params = {}) override;

 private:
  Handle stmt_;
};

}  // namespace qorvel::db::odbc

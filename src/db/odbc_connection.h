#pragma once
// Connection over the unixODBC driver manager. Every text travels as UTF-16
// (the wide calls), so Turkish letters survive any driver code page.
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"

namespace qorvel::db {

struct OdbcOptions {
  bool autocommit = false;
  int login_timeout_seconds = 15;  // 0 leaves the driver's default (which may block for minutes)
};

// Opens a connection by a full ODBC connection string. Throws RuntimeError
// with the driver manager's diagnostic texts on failure.
std::unique_ptr<Connection> open_odbc(const std::string& connection_string, const OdbcOptions& options = {});

// Names of the installed drivers as the driver manager lists them; empty when
// the listing fails.
std::vector<std::string> installed_odbc_drivers();

}  // namespace qorvel::db

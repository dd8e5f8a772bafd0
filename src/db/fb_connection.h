#pragma once
// The Firebird implementation of the connection interface. A plain file path
// opens the database in embedded mode; "host/port:path" goes through a server.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace qorvel::db {

struct FbConnectParams {
  std::string database;  // file path or "host/port:path"
  std::string user = "SYSDBA";
  std::string password;
  std::string charset = "UTF8";
  int connect_timeout_seconds = 5;  // a silent server would otherwise block for minutes
  // When set, the attachment changes the file's forced-writes mode for good
  // (owner only). Throw-away test databases turn it off; stores never do.
  std::optional<bool> forced_writes;
};

// Loads the client library when needed and attaches; throws FbError/RuntimeError.
std::unique_ptr<Connection> open_firebird(const FbConnectParams& params);

// Creates a database file (UTF8, page size 8192) and runs the schema script
// in it; fails when the file exists.
void create_firebird_database(const FbConnectParams& params, std::string_view schema_script = {});

}  // namespace qorvel::db

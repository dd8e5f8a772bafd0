#pragma once
// SQL Server over ODBC: which installed driver to use, the connection string
// each driver generation needs, trying the candidates in order, listing the
// databases and offering local server names.
//
// The pure functions take the installed driver list as an argument so that
// every rule can be checked without a driver; the overloads without it use
// the list the driver manager gives once per run.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"

namespace qorvel::db {

// Microsoft drivers, best first.
const std::vector<std::string>& preferred_sql_drivers();

// Installed driver names, read from the driver manager once per run.
const std::vector<std::string>& list_odbc_drivers();

// "18", "modern", "native", "legacy", or "freetds" for FreeTDS (the SQL Server
// driver of Linux systems).
std::string driver_generation(const std::string& driver);
// Attributes the generation adds after DRIVER..PWD.
std::vector<std::string> generation_attributes(const std::string& generation);

// Installed SQL Server drivers in preference order: the preferred names, then
// other "sql server" / "sql native" drivers, then FreeTDS drivers.
std::vector<std::string> available_sql_drivers(const std::vector<std::string>& installed);
std::vector<std::string> available_sql_drivers();

std::string resolve_sql_driver(const std::string& preferred, const std::vector<std::string>& installed);
std::string resolve_sql_driver(const std::string& preferred);

// Where to connect; `driver` is the configured one (may be empty).
struct SqlLogin {
  std::string server;
  std::string database;
  std::string user;
  std::string password;
  std::string driver;
};

// One attribute value under the ODBC brace rule.
std::string odbc_attribute_value(const std::string& value);
// (connection string, driver used); the driver is written as given.
std::pair<std::string, std::string> build_sql_connection_string(const SqlLogin& login, const std::string& driver);

using SqlCandidate = std::pair<std::string, std::string>;  // (connection string, driver)
std::vector<SqlCandidate> candidate_connection_strings(const SqlLogin& login,
                                                        const std::vector<std::string>& installed);

struct SqlConnection {
  std::unique_ptr<Connection> connection;
  std::string driver;
};

// Tries the candidates in order (automatic commit off, 15 s login time-out),
// sets the text size to the largest; throws RuntimeError with one line per
// failed driver. The password never appears in a message.
SqlConnection connect_sql_server(const SqlLogin& login, const std::vector<std::string>& installed,
                                 int login_timeout_seconds = 15);
// The online user databases of the server, by name; `driver` receives the one
// that answered.
std::vector<std::string> list_sql_databases(const SqlLogin& login, const std::vector<std::string>& installed,
                                            std::string& driver);

// Local server names to offer; `instances` are instance names from a registry
// (none on Linux).
std::vector<std::string> sql_server_names(const std::string& host, const std::vector<std::string>& instances);
std::vector<std::string> discover_sql_servers();

// A table, database, sequence or column name between square brackets, "]" doubled.
std::string bracket(const std::string& name);

}  // namespace qorvel::db

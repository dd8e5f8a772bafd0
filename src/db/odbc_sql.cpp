/*
 * Turns a login and a list of installed ODBC drivers into an ordered list of connection strings
 * and works down it until one succeeds. Installed names are ranked, each chosen name is mapped to
 * a generation, and the generation decides which attributes follow the login in the string.
 * Connecting and listing databases walk the same candidates; a RuntimeError from one driver moves
 * them on to the next, and its text is masked before it is kept. The remaining functions build
 * names: local servers to offer and bracketed identifiers for SQL text.
 */
#include "db/odbc_sql.h"

#include <algorithm>

#include "db/odbc_connection.h"
#include "platform/platform.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::db {

namespace {
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return util::casefold_equal(n, name); });
}

// Drivers never echo the password, but a message must not show it even then.
std::string hide_password(std::string text, const std::string& password) {
  if (password.size() >= 3) text = util::replace_all(std::move(text), password, "***");
  return text;
}
}  // namespace

const std::vector<std::string>& preferred_sql_drivers() {
  static const std::vector<std::string> names = {
      "ODBC Driver 18 for SQL Server",   "ODBC Driver 17 for SQL Server", "ODBC Driver 13.1 for SQL Server",
      "ODBC Driver 13 for SQL Server",   "ODBC Driver 11 for SQL Server", "SQL Server Native Client 11.0",
      "SQL Server Native Client 10.0",   "SQL Native Client",             "SQL Server",
  };
  return names;
}

const std::vector<std::string>& list_odbc_drivers() {
  // Filled on the first call and kept for the life of the process, so a driver installed meanwhile
  // appears only after a restart. If the read throws, nothing is stored and the next call tries
  // again.
  static const std::vector<std::string> names = installed_odbc_drivers();
  return names;
}

std::string driver_generation(const std::string& driver) {
  std::string n = util::casefold(driver);
  // The first match wins, so the order of these tests is part of the rule.
  if (contains(n, "freetds")) return "freetds";
  if (contains(n, "odbc driver 18")) return "18";
  if (contains(n, "odbc driver 17") || contains(n, "odbc driver 13") || contains(n, "odbc driver 11"))
    return "modern";
  if (contains(n, "native client") || contains(n, "sql native")) return "native";
  // Must stay below the numbered and native tests: "ODBC Driver 17 for SQL Server" also ends in
  // "sql server" and would otherwise be taken for the legacy driver.
  if (n == "sql server" || util::ends_with(n, "sql server")) return "legacy";
  return "modern";
}

std::vector<std::string> generation_attributes(const std::string& generation) {
  // Encryption stays on, but the server certificate is not validated, so a server with a
  // self-signed one can still be reached.
  if (generation == "18") return {"Encrypt=yes", "TrustServerCertificate=yes"};
  if (generation == "native") return {"Encrypt=no"};
  if (generation == "legacy") return {};
  // FreeTDS: encrypt when the server offers it, like "optional" of the Microsoft drivers.
  if (generation == "freetds") return {"TDS_Version=7.4", "ClientCharset=UTF-8", "Encryption=request"};
  return {"Encrypt=optional", "TrustServerCertificate=yes"};
}

std::vector<std::string> available_sql_drivers(const std::vector<std::string>& installed) {
  std::vector<std::string> out;
  // Compares without case, so a driver matched by several passes below keeps the place of its
  // first match.
  auto add = [&](const std::string& name) {
    if (!listed(out, name)) out.push_back(name);
  };
  // The preferred names form the outer loop, so rank decides the order and not the order of
  // installation. Installed "FreeTDS", "SQL Server", "ODBC Driver 17 for SQL Server" gives Driver
  // 17, then "SQL Server", then "FreeTDS".
  for (const std::string& want : preferred_sql_drivers())
    for (const std::string& have : installed)
      if (util::casefold_equal(have, want)) add(have);
  for (const std::string& have : installed) {
    std::string n = util::casefold(have);
    if (contains(n, "sql server") || contains(n, "sql native")) add(have);
  }
  for (const std::string& have : installed)
    if (contains(util::casefold(have), "freetds")) add(have);
  return out;
}

std::vector<std::string> available_sql_drivers() { return available_sql_drivers(list_odbc_drivers()); }

std::string resolve_sql_driver(const std::string& preferred, const std::vector<std::string>& installed) {
  std::string want = util::trim(preferred);
  if (!want.empty()) {
    // An exact match is sought over the whole list before any partial one. Otherwise a configured
    // "SQL Server" could pick "ODBC Driver 17 for SQL Server", which contains it.
    for (const std::string& have : installed)
      if (util::casefold_equal(have, want)) return have;
    // A fragment is enough here: "driver 17" finds "ODBC Driver 17 for SQL Server". With several
    // hits the first in installed order wins, not the best ranked.
    std::string folded = util::casefold(want);
    for (const std::string& have : installed)
      if (contains(util::casefold(have), folded.c_str())) return have;
  }
  // A configured name that matched nothing gives way to the best available driver. Only with none
  // available is a name returned that is not in the installed list.
  std::vector<std::string> available = available_sql_drivers(installed);
  if (!available.empty()) return available.front();
  return want.empty() ? "ODBC Driver 17 for SQL Server" : want;
}

std::string resolve_sql_driver(const std::string& preferred) {
  return resolve_sql_driver(preferred, list_odbc_drivers());
}

// Braces are added only where the plain text would be misread: p;a}b becomes {p;a}}b}, while a
// value without these characters or outer spaces is returned unchanged.
std::string odbc_attribute_value(const std::string& value) {
  bool braces = value.find_first_of(";{}") != std::string::npos ||
                (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  if (!braces) return value;
  return "{" + util::replace_all(value, "}", "}}") + "}";
}

std::pair<std::string, std::string> build_sql_connection_string(const SqlLogin& login, const std::string& driver) {
  std::vector<std::string> parts = {
      "DRIVER={" + util::replace_all(driver, "}", "}}") + "}",
      "SERVER=" + odbc_attribute_value(login.server),
      "DATABASE=" + odbc_attribute_value(login.database),
      "UID=" + odbc_attribute_value(login.user),
      "PWD=" + odbc_attribute_value(login.password),
  };
  for (std::string& a : generation_attributes(driver_generation(driver))) parts.push_back(std::move(a));
  return {util::join(parts, ";") + ";", driver};
}

std::vector<SqlCandidate> candidate_connection_strings(const SqlLogin& login,
                                                        const std::vector<std::string>& installed) {
  std::vector<std::string> available = available_sql_drivers(installed);
  std::string configured = util::trim(login.driver);
  std::vector<std::string> drivers;
  // With nothing configured and nothing available, resolve_sql_driver would still return its
  // default name. Skipping it leaves the list empty, which is how the callers recognise a missing
  // driver.
  if (!configured.empty() || !available.empty()) drivers.push_back(resolve_sql_driver(configured, installed));
  // The other available drivers follow as fallbacks; the check keeps the resolved one from being
  // tried twice.
  for (const std::string& d : available)
    if (!listed(drivers, d)) drivers.push_back(d);
  if (drivers.empty() && !configured.empty()) drivers.push_back(configured);
  std::vector<SqlCandidate> out;
  for (const std::string& d : drivers) out.push_back(build_sql_connection_string(login, d));
  return out;
}

SqlConnection connect_sql_server(const SqlLogin& login, const std::vector<std::string>& installed,
                                 int login_timeout_seconds) {
  std::vector<SqlCandidate> candidates = candidate_connection_strings(login, installed);
  if (candidates.empty()) {
    std::vector<std::string> available = available_sql_drivers(installed);
    throw RuntimeError(
        "SQL Server ODBC sürücüsü bulunamadı. Microsoft ODBC Driver 17/18 for SQL Server kurun.\n"
        "Kurulu ODBC sürücüleri: " +
        (available.empty() ? std::string("(yok)") : util::join(available, ", ")));
  }
  std::vector<std::string> failures;
  for (const auto& [text, driver] : candidates) {
    try {
      auto conn = open_odbc(text, {false, login_timeout_seconds});
      try {
        // 2147483647 is the largest TEXTSIZE; under a smaller one the server cuts longer values
        // without an error. The inner try keeps a refusal here from discarding a working
        // connection and moving on to the next driver.
        conn->execute("SET TEXTSIZE 2147483647");
      } catch (const RuntimeError&) {
        // Drivers that read large texts whole anyway refuse it; harmless.
      }
      return {std::move(conn), driver};
    } catch (const RuntimeError& e) {
      failures.push_back(driver + ": " + hide_password(e.what(), login.password));
    }
  }
  std::string msg = "SQL Server bağlantısı kurulamadı (denenen sürücüler başarısız):";
  // At most six failures are shown, in the order they were tried.
  for (size_t i = 0; i < failures.size() && i < 6; ++i) msg += "\n  • " + failures[i];
  throw RuntimeError(msg);
}

std::vector<std::string> list_sql_databases(const SqlLogin& login, const std::vector<std::string>& installed,
                                            std::string& driver) {
  SqlLogin master = login;
  // master exists on every SQL Server, so the listing works before a database has been chosen.
  master.database = "master";
  std::vector<SqlCandidate> candidates = candidate_connection_strings(master, installed);
  if (candidates.empty()) throw RuntimeError("SQL Server sürücüsü bulunamadı.");
  std::string last_error;
  for (const auto& [text, name] : candidates) {
    try {
      auto conn = open_odbc(text, {true, 10});
      // Set before the query runs, so after a throw it may name a driver that connected but could
      // not list. Read it only when the call returns.
      driver = name;
      // Ids 1 to 4 are master, tempdb, model and msdb; state 0 means ONLINE.
      ResultSet rs =
          conn->execute("SELECT name FROM sys.databases WHERE database_id > 4 AND state = 0 ORDER BY name");
      conn->close();
      std::vector<std::string> out;
      for (const Row& r : rs.rows)
        if (!r.empty() && !r[0].as_text().empty()) out.push_back(r[0].as_text());
      return out;
    } catch (const RuntimeError& e) {
      last_error = hide_password(e.what(), login.password);
    }
  }
  throw RuntimeError(last_error);
}

// Names from known instances come first, then the fixed guesses, without duplicates. Host PC1 with
// instances MSSQLSERVER and DEV gives localhost, PC1, localhost\DEV, PC1\DEV, .\SQLEXPRESS,
// localhost\SQLEXPRESS, (local), 127.0.0.1.
std::vector<std::string> sql_server_names(const std::string& host, const std::vector<std::string>& instances) {
  std::vector<std::string> out;
  auto add = [&](const std::string& raw) {
    std::string name = util::trim(raw);
    if (!name.empty() && !listed(out, name)) out.push_back(name);
  };
  for (const std::string& inst : instances) {
    // The default instance is addressed by the host alone, without a backslash part.
    if (util::to_upper(inst) == "MSSQLSERVER") {
      add("localhost");
      add(host);
    } else {
      add("localhost\\" + inst);
      // Without the test an empty host would yield "\DEV", which add would accept because it is
      // not empty.
      if (!host.empty()) add(host + "\\" + inst);
    }
  }
  for (const std::string& n : {std::string("localhost"), std::string(".\\SQLEXPRESS"),
                               std::string("localhost\\SQLEXPRESS"), host, std::string("(local)"),
                               std::string("127.0.0.1")})
    add(n);
  return out;
}

std::vector<std::string> discover_sql_servers() {
  // No registry of instances here: only the fixed local names and the host name.
  return sql_server_names(platform::computer_name(), {});
}

// Quotes a single name part: a]b becomes [a]]b], but dbo.T becomes the one name [dbo.T], so schema
// and table must be bracketed separately.
std::string bracket(const std::string& name) { return "[" + util::replace_all(name, "]", "]]") + "]"; }

}  // namespace qorvel::db

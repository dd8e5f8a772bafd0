// Driver choice, connection strings and connection failures of SQL Server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "db/odbc_sql.h"
#include "util/errors.h"

namespace qorvel::db {
namespace {

using Names = std::vector<std::string>;

// Drops the connection strings and keeps the driver names, so a test can check the order of the
// tries alone.
Names drivers_of(const std::vector<SqlCandidate>& c) {
  Names out;
  for (const auto& [text, driver] : c) out.push_back(driver);
  return out;
}

// The rows settle names that could fit two ways. The unknown "ODBC Driver 99 for SQL Server"
// counts as legacy, while "Some SQL Driver" counts as modern. The lower-case driver 11 row shows
// that case does not matter.
TEST(SqlDrivers, GenerationsFollowTheTableOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"ODBC Driver 18 for SQL Server", "18"},
      {"ODBC Driver 17 for SQL Server", "modern"},
      {"ODBC Driver 13.1 for SQL Server", "modern"},
      {"odbc driver 11 for sql server", "modern"},
      {"SQL Server Native Client 11.0", "native"},
      {"SQL Native Client", "native"},
      {"SQL Server", "legacy"},
      {"ODBC Driver 99 for SQL Server", "legacy"},
      {"Some SQL Driver", "modern"},
      {"FreeTDS", "freetds"},
      {"/usr/lib/libtdsodbc.so (freetds)", "freetds"},
  };
  for (const auto& [name, gen] : cases) EXPECT_EQ(driver_generation(name), gen) << name;
}

TEST(SqlDrivers, AvailableListKeepsPreferenceThenOthersThenFreeTds) {
  // The input is out of order on purpose. Driver 17 moves from fifth place to the front and
  // FreeTDS from first to last, while SQLite3 is dropped. "sql server" and "SQL Server" differ
  // only in case, so one entry remains, in the spelling met first.
  Names installed = {"FreeTDS", "SQLite3", "sql server", "My SQL Server Bridge", "ODBC Driver 17 for SQL Server",
                     "SQL Server"};
  EXPECT_EQ(available_sql_drivers(installed),
            (Names{"ODBC Driver 17 for SQL Server", "sql server", "My SQL Server Bridge", "FreeTDS"}));
  EXPECT_TRUE(available_sql_drivers({"SQLite", "SQLite3"}).empty());
}

TEST(SqlDrivers, ResolvingTheConfiguredDriver) {
  struct Case {
    const char* preferred;
    Names installed;
    const char* want;
  };
  // A match returns the installed spelling, not the configured one. An absent driver 18 gives way
  // to 17, and " Driver 17 " is trimmed and matched as part of a name. With nothing installed, a
  // configured name comes back trimmed and a blank one becomes driver 17.
  const Case cases[] = {
      {"odbc driver 18 for sql server", {"ODBC Driver 18 for SQL Server"}, "ODBC Driver 18 for SQL Server"},
      {"ODBC Driver 18 for SQL Server", {"ODBC Driver 17 for SQL Server"}, "ODBC Driver 17 for SQL Server"},
      {" Driver 17 ", {"SQL Server", "ODBC Driver 17 for SQL Server"}, "ODBC Driver 17 for SQL Server"},
      {"", {"SQL Server", "ODBC Driver 17 for SQL Server"}, "ODBC Driver 17 for SQL Server"},
      {"", {}, "ODBC Driver 17 for SQL Server"},
      {" Custom ", {}, "Custom"},
      {"", {"FreeTDS"}, "FreeTDS"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_sql_driver(c.preferred, c.installed), c.want) << c.preferred;
}

TEST(SqlDrivers, CandidatesCarryTheAttributesOfTheirGeneration) {
  SqlLogin login{"SRV\\SQLEXPRESS", "WOLVOX", "sa", "abc", ""};
  // The legacy driver is passed first but comes out second: candidates follow preference, not the
  // installed order. Its string has no encryption attributes, unlike the one for driver 17.
  auto c = candidate_connection_strings(login, {"SQL Server", "ODBC Driver 17 for SQL Server"});
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].first,
            "DRIVER={ODBC Driver 17 for SQL Server};SERVER=SRV\\SQLEXPRESS;DATABASE=WOLVOX;UID=sa;PWD=abc;"
            "Encrypt=optional;TrustServerCertificate=yes;");
  EXPECT_EQ(c[1].first, "DRIVER={SQL Server};SERVER=SRV\\SQLEXPRESS;DATABASE=WOLVOX;UID=sa;PWD=abc;");

  login.driver = "ODBC Driver 18 for SQL Server";
  // The configured driver 18 is not installed, so it is left out altogether and 17 is the single
  // try.
  EXPECT_EQ(drivers_of(candidate_connection_strings(login, {"ODBC Driver 17 for SQL Server"})),
            Names{"ODBC Driver 17 for SQL Server"});
  EXPECT_EQ(candidate_connection_strings(login, {"ODBC Driver 18 for SQL Server", "FreeTDS"}).at(0).first,
            "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV\\SQLEXPRESS;DATABASE=WOLVOX;UID=sa;PWD=abc;"
            "Encrypt=yes;TrustServerCertificate=yes;");
  // Not installed and nothing else there: the configured name is the one try.
  EXPECT_EQ(drivers_of(candidate_connection_strings(login, {})), Names{"ODBC Driver 18 for SQL Server"});
  login.driver = "";
  // With a blank setting and no SQL Server driver there is no candidate at all, although
  // resolve_sql_driver would still name a default for an empty list.
  EXPECT_TRUE(candidate_connection_strings(login, {"SQLite3"}).empty());

  // login.driver is still blank here, so the order comes from the preference alone: the native
  // client goes ahead of FreeTDS.
  auto tds = candidate_connection_strings(login, {"FreeTDS", "SQL Server Native Client 11.0"});
  EXPECT_EQ(drivers_of(tds), (Names{"SQL Server Native Client 11.0", "FreeTDS"}));
  EXPECT_EQ(tds[0].first, "DRIVER={SQL Server Native Client 11.0};SERVER=SRV\\SQLEXPRESS;DATABASE=WOLVOX;UID=sa;"
                          "PWD=abc;Encrypt=no;");
  EXPECT_EQ(tds[1].first, "DRIVER={FreeTDS};SERVER=SRV\\SQLEXPRESS;DATABASE=WOLVOX;UID=sa;PWD=abc;"
                          "TDS_Version=7.4;ClientCharset=UTF-8;Encryption=request;");
}

// A value is wrapped in braces when it holds a semicolon or a brace, or starts or ends with a
// space; an inner space alone needs none. A closing brace inside is doubled, so "x}y" becomes
// "{x}}y}". Without the doubling, the last row would end its value early and add a UID of its own.
TEST(SqlDrivers, ValuesFollowTheBraceRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "abc"},         {"a;b", "{a;b}"},     {"x}y", "{x}}y}"},   {"{z", "{{z}"},
      {" lead", "{ lead}"},   {"trail ", "{trail }"}, {"in side", "in side"}, {"", ""},
      {"p;w}=1;UID=x", "{p;w}}=1;UID=x}"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(odbc_attribute_value(in), out) << in;
  // Shows that the builder applies the same rule to the password, while the driver name gets its
  // braces regardless.
  auto [text, driver] = build_sql_connection_string({"s", "d", "u", "a;b", ""}, "SQL Server");
  EXPECT_EQ(text, "DRIVER={SQL Server};SERVER=s;DATABASE=d;UID=u;PWD={a;b};");
}

TEST(SqlDrivers, LocalServerNames) {
  EXPECT_EQ(sql_server_names("H", {"SQLEXPRESS"}),
            (Names{"localhost\\SQLEXPRESS", "H\\SQLEXPRESS", "localhost", ".\\SQLEXPRESS", "H", "(local)",
                   "127.0.0.1"}));
  // A blank host adds no entries of its own. The instance "mssqlserver" is reached by the bare
  // "localhost", which is listed once, and the SQLEXPRESS names are added although that instance
  // was not passed.
  EXPECT_EQ(sql_server_names("", {"mssqlserver", "X"}),
            (Names{"localhost", "localhost\\X", ".\\SQLEXPRESS", "localhost\\SQLEXPRESS", "(local)", "127.0.0.1"}));
  // This call looks at the machine running the test, so only the lower bound and the two ends of
  // the list can be checked.
  Names found = discover_sql_servers();
  ASSERT_GE(found.size(), 5u);
  EXPECT_EQ(found.front(), "localhost");
  EXPECT_EQ(found.back(), "127.0.0.1");
}

TEST(SqlDrivers, NamesAreBracketQuoted) {
  EXPECT_EQ(bracket("BEKLEME_LISTESI"), "[BEKLEME_LISTESI]");
  EXPECT_EQ(bracket("a]; DROP TABLE x; --"), "[a]]; DROP TABLE x; --]");
  // Each of the two closing brackets is doubled to make four, and the fifth closes the name.
  EXPECT_EQ(bracket("]]"), "[]]]]]");
}

// A loopback port with nothing listening.
int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so bind lets the system pick a free one and getsockname writes it back
  // into this structure. Closing the socket then leaves the port without a listener.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Returns the text of a RuntimeError, or "(no error)" when fn completes, so that an unexpected
// success shows up as a failed comparison. An unrelated exception type passes through to the test
// framework.
std::string failure_of(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RuntimeError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(SqlConnect, FreeTdsIsListedByTheDriverManager) {
  // Reads the drivers registered with the real driver manager, so the machine must have FreeTDS
  // set up. The assertion on the next line guards back(), which must not be called on an empty
  // list.
  Names available = available_sql_drivers(list_odbc_drivers());
  ASSERT_FALSE(available.empty());
  EXPECT_EQ(available.back(), "FreeTDS");
}

TEST(SqlConnect, FailuresNameEachDriverAndHideThePassword) {
  // The semicolon and the closing brace force quoting in the connection string. The later search
  // for "Gizli" alone also catches a message that shows the password cut off at the semicolon.
  const std::string password = "Gizli;Parola}42";
  SqlLogin login{"127.0.0.1," + std::to_string(closed_port()), "WOLVOX", "sa", password,
                 "ODBC Driver 18 for SQL Server"};
  // The one installed SQL Server driver here is FreeTDS, reached through the real driver manager.
  const Names installed = {"SQLite3", "FreeTDS"};
  std::string msg = failure_of([&] { connect_sql_server(login, installed, 3); });
  EXPECT_TRUE(msg.starts_with("SQL Server bağlantısı kurulamadı (denenen sürücüler başarısız):\n  • FreeTDS: "))
      << msg;
  // One line break means a heading and a single bullet: one driver was tried, and its own error
  // text added no further lines.
  EXPECT_EQ(std::count(msg.begin(), msg.end(), '\n'), 1) << msg;

  msg = failure_of([&] { connect_sql_server(login, {}, 3); });
  EXPECT_TRUE(msg.starts_with("SQL Server bağlantısı kurulamadı (denenen sürücüler başarısız):\n"
                              "  • ODBC Driver 18 for SQL Server: "))
      << msg;

  std::string listing = failure_of([&] {
    std::string driver;
    list_sql_databases(login, installed, driver);
  });
  EXPECT_NE(listing, "(no error)");
  for (const std::string& m : {msg, listing}) {
    EXPECT_EQ(m.find(password), std::string::npos) << m;
    EXPECT_EQ(m.find("Gizli"), std::string::npos) << m;
  }

  // With no candidate there is nothing to try, so the message asks for an installation instead of
  // listing failures. SQLite3 does not count as a SQL Server driver, hence "(yok)".
  login.driver = "";
  EXPECT_EQ(failure_of([&] { connect_sql_server(login, {"SQLite3"}, 3); }),
            "SQL Server ODBC sürücüsü bulunamadı. Microsoft ODBC Driver 17/18 for SQL Server kurun.\n"
            "Kurulu ODBC sürücüleri: (yok)");
  EXPECT_EQ(failure_of([&] {
              std::string d;
              list_sql_databases(login, {}, d);
            }),
            "SQL Server sürücüsü bulunamadı.");
}

}  // namespace
}  // namespace qorvel::db

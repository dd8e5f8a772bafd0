/*
 * Splits a schema script into statements and runs them on one connection. The splitter scans once
 * from left to right, gathering text until the current terminator appears outside comments and
 * quotes. A SET TERM statement changes that terminator for the rest of the scan and is not passed
 * on. The runner then handles COMMIT itself, skips isql settings and sends the rest to the server
 * in order.
 */
#include "db/sql_script.h"

#include <cctype>

#include "util/errors.h"
#include "util/text.h"

namespace qorvel::db {

namespace {

// Only text is upper-cased, so word must be given in capitals. A space or the end must follow:
// "set term" matches SET, "SETTINGS" does not.
bool starts_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return text.size() == word.size() || std::isspace(static_cast<unsigned char>(text[word.size()]));
}

// "SET TERM ^" → "^"; empty when the statement is no SET TERM.
std::string set_term_value(const std::string& statement) {
  if (!starts_with_word(statement, "SET")) return "";
  std::string rest = util::trim_ascii(statement.substr(3));
  if (!starts_with_word(rest, "TERM")) return "";
  return util::trim_ascii(rest.substr(4));
}

// Commands of the isql tool that the server does not take.
bool is_isql_command(const std::string& statement) {
  // "SET SQL DIALECT 3" is skipped, while a SET with another word after it, such as "SET
  // GENERATOR", still goes to the server.
  if (!starts_with_word(statement, "SET")) return false;
  std::string rest = util::trim_ascii(statement.substr(3));
  for (std::string_view word : {"SQL", "NAMES", "AUTODDL", "ECHO", "LIST", "HEADING", "STATS", "WARNINGS"})
    if (starts_with_word(rest, word)) return true;
  return false;
}

}  // namespace

std::vector<std::string> split_sql_script(std::string_view text) {
  std::vector<std::string> out;
  std::string term = ";";
  std::string current;
  auto finish = [&] {
    std::string statement = util::trim_ascii(current);
    current.clear();
    if (statement.empty()) return;
    // "SET TERM ^ ;" ends at ";" and makes "^" the terminator; "SET TERM ; ^" then ends at "^" and
    // restores ";".
    std::string new_term = set_term_value(statement);
    if (!new_term.empty()) term = new_term;
    else out.push_back(statement);
  };
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '-' && text.substr(i, 2) == "--") {
      size_t end = text.find('\n', i);
      // Stops at the line break, not after it, so the words on either side of the comment stay
      // apart.
      i = end == std::string_view::npos ? text.size() : end;
    } else if (c == '/' && text.substr(i, 2) == "/*") {
      size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 2;
      current += ' ';
    } else if (c == '\'' || c == '"') {
      size_t end = i + 1;
      while (end < text.size() && text[end] != c) ++end;
      // Copied whole, so a terminator or comment mark inside quotes has no effect. A doubled quote
      // reads as two adjacent quoted texts, which gives the same result.
      current.append(text.substr(i, end + 1 - i));
      i = end + 1;
    } else if (text.substr(i, term.size()) == term) {
      finish();
      i += term.size();
    } else {
      current += c;
      ++i;
    }
  }
  // The last statement may lack a terminator.
  finish();
  return out;
}

void run_sql_script(Connection& conn, std::string_view text) {
  for (const std::string& statement : split_sql_script(text)) {
    if (starts_with_word(statement, "COMMIT")) {
      // What is committed here stays stored even if a later statement fails.
      conn.commit();
      continue;
    }
    if (is_isql_command(statement)) continue;
    try {
      conn.execute(statement);
    } catch (const RuntimeError& e) {
      // Adds the start of the failing statement, since the server's message alone may not tell
      // which one it was.
      throw RuntimeError(std::string(e.what()) + "\nKomut: " + util::utf8_left(statement, 200));
    }
  }
  conn.commit();
}

}  // namespace qorvel::db

// The highest stored document number of a literal prefix followed only by
// digits, read through the number column's index.
#include <string>

#include "db/erp_client.h"
#include "util/text.h"

namespace qorvel::db {

namespace {

// FATURA_NO and EVRAK_NO hold at most this many characters.
constexpr size_t kNumberWidth = 20;

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A stored number split after the prefix: its digits and their significant part.
struct Candidate {
  std::string text;
  size_t width = 0;
  std::string significant;  // digits without leading zeros
};

std::optional<Candidate> candidate(const std::string& text, size_t prefix_chars) {
  std::string rest = text.substr(util::utf8_left(text, prefix_chars).size());
  if (!all_digits(rest)) return std::nullopt;
  size_t nz = rest.find_first_not_of('0');
  return Candidate{text, rest.size(), nz == std::string::npos ? "" : rest.substr(nz)};
}

bool greater(const Candidate& a, const Candidate& b) {
  if (a.significant.size() != b.significant.size()) return a.significant.size() > b.significant.size();
  return a.significant > b.significant;
}

}  // namespace

std::optional<std::string> ErpClient::highest_document_number(Connection& con, const std::string& column,
                                                              const std::string& table, std::string_view prefix) {
  const size_t prefix_chars = util::utf8_length(prefix);
  if (prefix_chars >= kNumberWidth) return std::nullopt;
  // Prefix taken literally; digits after it sort between "0" and "99…9" in any
  // collation, which keeps longer prefixes ("GRE…" beside "GR") out of the read.
  std::string p(prefix);
  std::string where;
  Params params;
  if (is_firebird()) {
    where = column + " STARTING WITH ?";
    params.emplace_back(p);
  } else {
    LikePrefix like = like_prefix(p);
    where = column + " LIKE ?" + like.clause;
    params.emplace_back(like.pattern);
  }
  where += " AND " + column + " >= ? AND " + column + " <= ?";
  params.emplace_back(p + "0");
  params.emplace_back(p + std::string(kNumberWidth - prefix_chars, '9'));
  // Longest first, then highest: the first all-digit row of a width is the
  // highest of that width; narrower widths matter only while leading zeros
  // leave them a chance, and then each gets one more read.
  std::optional<Candidate> best;
  size_t max_width = kNumberWidth - prefix_chars;
  int limit = 16;
  while (!best || max_width >= best->significant.size()) {
    Params with_width = params;
    with_width.emplace_back(static_cast<int64_t>(max_width + prefix_chars));
    ResultSet rs = con.execute("SELECT " + sql_first(limit) + " " + column + " FROM " + table + " WHERE " + where +
                                   " AND " + sql_length(column) + " <= ? ORDER BY " + sql_length(column) + " DESC, " +
                                   column + " DESC",
                               with_width);
    std::optional<size_t> next_width;
    for (const std::string& row : trimmed_first_column(rs)) {
      const size_t chars = util::utf8_length(row);
      const size_t width = chars > prefix_chars ? chars - prefix_chars : 0;
      if (best && width < best->significant.size()) return best->text;
      std::optional<Candidate> c = candidate(row, prefix_chars);
      if (!c) continue;  // letters after the digits: another prefix's number
      if (!best || greater(*c, *best)) best = c;
      next_width = width - 1;
      break;
    }
    if (next_width) {
      max_width = *next_width;
    } else if (rs.rows.size() < static_cast<size_t>(limit)) {
      break;
    } else {
      limit *= 8;  // a run of other numbers: read further
    }
  }
  if (!best) return std::nullopt;
  return best->text;
}

std::vector<std::string> ErpClient::collect_document_numbers(Connection& con, std::string_view prefix) {
  std::vector<std::string> numbers;
  if (auto n = highest_document_number(con, "FATURA_NO", table_sql("FATURA"), prefix)) numbers.push_back(*n);
  try {
    if (auto n = highest_document_number(con, "EVRAK_NO", table_sql("STOKHR"), prefix)) numbers.push_back(*n);
  } catch (const std::exception&) {
    // Stock-move numbers only add certainty; the invoice numbers suffice.
  }
  return numbers;
}

}  // namespace qorvel::db

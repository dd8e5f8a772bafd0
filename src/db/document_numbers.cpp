// The highest stored document number of a literal prefix followed only by
// digits, read through the number column's index.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "db/erp_client.h"
#include "db/firebird_erp.h"
#include "db/key_gaps.h"
#include "db/number_lock.h"
#include "util/text.h"

namespace qorvel::db {

namespace {

// FATURA_NO and EVRAK_NO hold at most this many characters.
constexpr size_t kNumberWidth = 20;

// Another workstation's row may have drawn its key before a mark was taken
// and commit after it: keys this far below the mark that held no visible row
// are looked up again, up to this many of them.
constexpr int64_t kInFlightKeys = 500;
constexpr size_t kMaxUnseen = 100;

// Keeps the mark's keys that still hold no row in `seen` and adds those above
// `after`, within the band below its high key.
void keep_unseen(NumberMarks::Mark& mark, int64_t after, const std::set<int64_t>& seen) {
  const int64_t band = mark.high_key - kInFlightKeys;
  std::vector<int64_t> unseen;
  for (int64_t k : mark.unseen)
    if (k > band && !seen.count(k)) unseen.push_back(k);
  const auto fresh = keys_without_rows(std::max(after, band), mark.high_key, seen, kMaxUnseen);
  mark.whole_band = !fresh || unseen.size() + fresh->size() > kMaxUnseen;
  if (mark.whole_band) unseen.clear();
  else unseen.insert(unseen.end(), fresh->begin(), fresh->end());
  mark.unseen = std::move(unseen);
}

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

// The prefix's numbers, longest first, then highest: the first all-digit row
// of a width is the highest of that width; narrower widths matter only while
// leading zeros leave them a chance, and then each gets one more read.
// No index knows lengths: a wider number can sit right after any narrower one
// ("GR123450" after "GR12345"), so ruling it out visits every row of the
// prefix, and successor probes per width would each walk the whole range.
std::optional<Candidate> scan_prefix(Connection& con, const ErpClient& client, const std::string& column,
                                     const std::string& table, const std::string& range, const Params& params,
                                     size_t prefix_chars) {
  std::optional<Candidate> best;
  size_t max_width = kNumberWidth - prefix_chars;
  int limit = 16;
  while (!best || max_width >= best->significant.size()) {
    Params with_width = params;
    with_width.emplace_back(static_cast<int64_t>(max_width + prefix_chars));
    ResultSet rs = con.execute("SELECT " + client.sql_first(limit) + " " + column + " FROM " + table + " WHERE " +
                                   range + " AND " + client.sql_length(column) + " <= ? ORDER BY " +
                                   client.sql_length(column) + " DESC, " + column + " DESC",
                               with_width);
    std::optional<size_t> next_width;
    for (const std::string& row : trimmed_first_column(rs)) {
      const size_t chars = util::utf8_length(row);
      const size_t width = chars > prefix_chars ? chars - prefix_chars : 0;
      if (best && width < best->significant.size()) return best;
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
  return best;
}

// Brings a remembered mark up to `now`: the rows written since it, and the
// keys just below it that held no row. False when its number is gone.
bool follow_mark(Connection& con, const ErpClient& client, NumberMarks::Mark& mark, int64_t now,
                 const std::string& table, const std::string& column, const std::string& prefix) {
  ResultSet still = con.execute(
      "SELECT " + client.sql_first(1) + " BLKODU FROM " + table + " WHERE " + column + " = ?", {mark.number});
  if (still.rows.empty()) return false;
  const size_t prefix_chars = util::utf8_length(prefix);
  std::optional<Candidate> best = candidate(mark.number, prefix_chars);
  const int64_t after = mark.whole_band ? mark.high_key - kInFlightKeys : mark.high_key;
  const int64_t above = std::max(mark.top_key, now);
  std::string where = "(BLKODU > ? AND BLKODU <= ?) OR BLKODU > ?";
  Params keys{after, now, above};
  if (!mark.unseen.empty()) {
    where += " OR BLKODU IN (" + util::join(std::vector<std::string>(mark.unseen.size(), "?"), ", ") + ")";
    keys.insert(keys.end(), mark.unseen.begin(), mark.unseen.end());
  }
  ResultSet fresh = con.execute("SELECT BLKODU, " + column + " FROM " + table + " WHERE " + where, keys);
  std::set<int64_t> seen;
  int64_t top = above;
  for (const Row& row : fresh.rows) {
    seen.insert(row.at(0).as_int());
    top = std::max(top, row.at(0).as_int());
    const std::string text = util::trim(row.at(1).as_text());
    const std::string head = util::utf8_left(text, prefix_chars);
    if (client.is_firebird() ? head != prefix : !util::casefold_equal(head, prefix)) continue;
    std::optional<Candidate> c = candidate(text, prefix_chars);
    if (c && (!best || greater(*c, *best))) best = c;
  }
  if (best) mark.number = best->text;
  mark.high_key = now;
  mark.top_key = top;
  keep_unseen(mark, after, seen);
  return true;
}

}  // namespace

int64_t ErpClient::key_mark(Connection& con, const std::string& table, const std::string& sequence) {
  // Firebird reads a maximum through an ascending index row by row; its
  // generator holds the same mark. SQL Server finds it at the end of the key.
  ResultSet rs = is_firebird() ? con.execute("SELECT GEN_ID(" + checked_generator_name(sequence) +
                                             ", 0) FROM RDB$DATABASE")
                               : con.execute("SELECT MAX(BLKODU) FROM " + table);
  return rs.rows.empty() || rs.rows[0].empty() || rs.rows[0][0].is_null() ? 0 : rs.rows[0][0].as_int();
}

std::optional<std::string> ErpClient::highest_document_number(Connection& con, const std::string& column,
                                                              const std::string& table, const std::string& sequence,
                                                              std::string_view prefix) {
  const size_t prefix_chars = util::utf8_length(prefix);
  if (prefix_chars >= kNumberWidth) return std::nullopt;
  const std::string p(prefix);
  const std::string mark_key = number_mark_key(table, column, p);
  if (std::optional<NumberMarks::Mark> mark = memory_->numbers.find(mark_key)) {
    // The new mark comes from where keys are drawn, never from the keys read:
    // a row typed in with a key above the generator would otherwise hide every
    // row written after it. Keys drawn below the mark again (a store put back
    // from a copy) make the mark worthless.
    const int64_t now = key_mark(con, table, sequence);
    if (now >= mark->high_key && follow_mark(con, *this, *mark, now, table, column, p)) {
      memory_->numbers.put(mark_key, *mark);
      return mark->number;
    }
    memory_->numbers.drop(mark_key);  // read the prefix again
  }
  // Prefix taken literally; digits after it sort between "0" and "99…9" in any
  // collation, which keeps longer prefixes ("GRE…" beside "GR") out of the read.
  Params params;
  const std::string range = sql_starts_with(column, p, params) + " AND " + column + " >= ? AND " + column + " <= ?";
  params.emplace_back(p + "0");
  params.emplace_back(p + std::string(kNumberWidth - prefix_chars, '9'));
  // The key mark and the keys just below it first: a row written meanwhile is
  // then read again, never lost.
  NumberMarks::Mark mark;
  mark.high_key = key_mark(con, table, sequence);
  mark.top_key = mark.high_key;
  const auto unseen = keys_without_rows(con, table, mark.high_key - kInFlightKeys, mark.high_key, kMaxUnseen);
  std::optional<Candidate> best = scan_prefix(con, *this, column, table, range, params, prefix_chars);
  if (!best) return std::nullopt;  // nothing to remember: the next read of the prefix is as short
  mark.number = best->text;
  mark.unseen = unseen.value_or(std::vector<int64_t>{});
  mark.whole_band = !unseen;
  memory_->numbers.put(mark_key, mark);
  return best->text;
}

std::string ErpClient::number_mark_key(const std::string& table, const std::string& column,
                                       std::string_view prefix) const {
  return database_ + "\x1f" + table + "\x1f" + column + "\x1f" + std::string(prefix);
}

bool ErpClient::document_number_stored(Connection& con, std::string_view number) {
  const Params n{util::trim(number)};
  if (!con.execute("SELECT " + sql_first(1) + " BLKODU FROM " + table_sql("FATURA") + " WHERE FATURA_NO = ?", n)
           .rows.empty())
    return true;
  try {
    return !con.execute("SELECT " + sql_first(1) + " BLKODU FROM " + table_sql("STOKHR") + " WHERE EVRAK_NO = ?", n)
                .rows.empty();
  } catch (const std::exception&) {
    return false;  // as in collect_document_numbers: the stock moves only add certainty
  }
}

void ErpClient::forget_document_numbers(std::string_view prefix) {
  memory_->numbers.drop(number_mark_key(table_sql("FATURA"), "FATURA_NO", prefix));
  memory_->numbers.drop(number_mark_key(table_sql("STOKHR"), "EVRAK_NO", prefix));
}

std::vector<std::string> ErpClient::collect_document_numbers(Connection& con, std::string_view prefix) {
  std::vector<std::string> numbers;
  if (auto n = highest_fatura_no(*this, con, prefix)) numbers.push_back(*n);
  if (auto n = highest_evrak_no(*this, con, prefix)) numbers.push_back(*n);
  return numbers;
}

}  // namespace qorvel::db

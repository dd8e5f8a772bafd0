// The highest stored document number of a literal prefix followed only by
// digits, read through the number column's index.
#include <algorithm>
#include <memory>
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

// Whether a stored text begins with the prefix as the engine compares it:
// exactly on Firebird, letter case ignored on SQL Server.
bool has_prefix(const ErpClient& client, const std::string& text, const std::string& prefix, size_t prefix_chars) {
  const std::string head = util::utf8_left(text, prefix_chars);
  return client.is_firebird() ? head == prefix : util::casefold_equal(head, prefix);
}

// The prefix's numbers in the order of the column's index, a batch at a
// time: the read holds one batch, never the prefix's every number, and a
// connection that stops between statements stops it there. Each batch starts
// right after the last number read, through the index alone (a prefix
// condition beside it makes the engine walk from the prefix's start again).
// No index knows lengths: a wider number can sit right after any narrower one
// ("GR123450" after "GR12345"), so the highest is only known once every row
// was seen. Rows of one number are passed together, whatever their count.
constexpr int kScanBatch = 2048;

std::optional<Candidate> scan_prefix(Connection& con, const ErpClient& client, const std::string& column,
                                     const std::string& table, const std::string& prefix) {
  const size_t prefix_chars = util::utf8_length(prefix);
  // Digits after the prefix sort between "0" and "99…9" in any collation.
  Params range{Value(prefix), Value(prefix + std::string(kNumberWidth - prefix_chars, '9'))};
  // SQL Server merges its literal prefix into the same index range.
  const std::string literal = client.is_firebird() ? "" : " AND " + client.sql_starts_with(column, prefix, range);
  std::unique_ptr<Statement> batch =
      con.prepare("SELECT " + client.sql_first(kScanBatch) + " " + column + " FROM " + table + " WHERE " + column +
                  " > ? AND " + column + " <= ?" + literal + " ORDER BY " + column);
  std::optional<Candidate> best;
  for (;;) {
    const ResultSet rs = batch->execute(range);
    for (const Row& row : rs.rows) {
      if (row.empty() || row[0].is_null()) continue;
      const std::string text = util::trim(row[0].as_text());
      if (!has_prefix(client, text, prefix, prefix_chars)) continue;
      std::optional<Candidate> c = candidate(text, prefix_chars);
      if (c && (!best || greater(*c, *best))) best = std::move(c);  // else another prefix's number
    }
    if (rs.rows.size() < static_cast<size_t>(kScanBatch)) return best;
    range.front() = rs.rows.back().at(0);
  }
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
    if (!has_prefix(client, text, prefix, prefix_chars)) continue;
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
  // The key mark and the keys just below it first: a row written meanwhile is
  // then read again, never lost.
  NumberMarks::Mark mark;
  mark.high_key = key_mark(con, table, sequence);
  mark.top_key = mark.high_key;
  const auto unseen = keys_without_rows(con, table, mark.high_key - kInFlightKeys, mark.high_key, kMaxUnseen);
  std::optional<Candidate> best = scan_prefix(con, *this, column, table, p);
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

bool ErpClient::remembers_numbers(std::string_view prefix) const {
  return memory_->numbers.find(number_mark_key(table_sql("FATURA"), "FATURA_NO", prefix)).has_value();
}

std::vector<std::string> ErpClient::collect_document_numbers(Connection& con, std::string_view prefix) {
  std::vector<std::string> numbers;
  if (auto n = highest_fatura_no(*this, con, prefix)) numbers.push_back(*n);
  if (auto n = highest_evrak_no(*this, con, prefix)) numbers.push_back(*n);
  return numbers;
}

}  // namespace qorvel::db

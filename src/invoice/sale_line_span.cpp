#include "invoice/sale_line_span.h"

#include <algorithm>
#include <optional>

#include "util/text.h"

namespace qorvel::invoice {

namespace {

// Lines read per statement, so that a first run on a long history holds only a part at a time.
constexpr int64_t kLinesPerRead = 20000;

// A key this program wrote: digits only.
std::optional<int64_t> sale_key(const db::Value& v) {
  if (v.is_null()) return std::nullopt;
  const std::string text = util::trim(v.as_text());
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
      }))
    return std::nullopt;
  return std::stoll(text);
}

void read_lines(db::ErpClient& client, db::Connection& con, db::SaleLines::Span& span, int64_t after,
                int64_t upto) {
  const std::string sql = "SELECT BLKODU, EKBILGI_1, BLFTKODU FROM " + client.table_sql("FATURAHR") +
                          " WHERE BLKODU > ? AND BLKODU <= ?";
  for (int64_t low = after; low < upto; low += kLinesPerRead) {
    const db::ResultSet rs = con.execute(sql, {low, std::min(upto, low + kLinesPerRead)});
    for (const db::Row& row : rs.rows) {
      const std::optional<int64_t> sale = sale_key(row.at(1));
      if (sale && !row.at(2).is_null()) span.lines[row.at(0).as_int()] = {*sale, row.at(2).as_int()};
    }
  }
}

}  // namespace

void bring_span_up_to(db::ErpClient& client, db::Connection& con, db::SaleLines::Span& span, int64_t from,
                      int64_t upto, int64_t late) {
  // A span from another history (a mark above today's, a window reaching lower) starts again.
  const bool usable = span.upto > 0 && span.upto <= upto && span.from <= from;
  int64_t read_after = from;
  if (usable) {
    read_after = std::max({span.upto - late, span.from, from});
    span.lines.erase(span.lines.upper_bound(read_after), span.lines.end());
    span.lines.erase(span.lines.begin(), span.lines.upper_bound(from));
  } else {
    span.lines.clear();
  }
  read_lines(client, con, span, read_after, upto);
  span.from = from;
  span.upto = upto;
}

SaleLineCounts sale_lines_in(const db::SaleLines::Span& span, const std::set<int64_t>& sales, int64_t upto) {
  SaleLineCounts out;
  for (auto it = span.lines.begin(); it != span.lines.end() && it->first <= upto; ++it)
    if (sales.count(it->second.sale)) ++out[it->second.sale][it->second.invoice];
  return out;
}

}  // namespace qorvel::invoice

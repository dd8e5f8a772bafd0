#include "invoice/evrak.h"

#include <algorithm>
#include <set>

#include "invoice/number_claim.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Trailing white space only: the guard character keeps the start untouched.
std::string rtrim(const std::string& s) { return util::trim("x" + s).substr(1); }


// Numbers are kept as digit texts without leading zeros, so that runs longer
// than any integer type still compare and count correctly.
bool less_number(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::string plus_one(std::string digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}
}  // namespace

std::optional<SerialParts> split_serial(std::string_view text) {
  std::string t = util::trim(text);
  size_t start = t.size();
  while (start > 0 && is_digit(t[start - 1])) --start;
  if (start == t.size()) return std::nullopt;
  std::string digits = t.substr(start);
  size_t nz = digits.find_first_not_of('0');
  return SerialParts{t.substr(0, start), nz == std::string::npos ? "0" : digits.substr(nz),
                     digits.size()};
}

std::string next_serial_number(std::string_view tmpl, const std::vector<std::string>& existing) {
  std::string t = util::trim(tmpl);
  if (t.empty()) throw ValueError("Evrak numarası şablonu boş.");
  auto base = split_serial(t);
  if (!base) return t;
  std::string highest = base->number;
  for (const auto& value : existing) {
    auto parts = split_serial(value);
    if (parts && util::casefold_equal(parts->prefix, base->prefix) &&
        less_number(highest, parts->number))
      highest = parts->number;
  }
  std::string digits = plus_one(highest);
  if (digits.size() < base->width) digits.insert(0, base->width - digits.size(), '0');
  return base->prefix + digits;
}

std::string next_fatura_no(db::ErpClient& client, db::Connection& con, std::string_view tmpl) {
  return read_next_number(client, con, tmpl).next;
}

std::string serial_like_pattern(std::string_view tmpl) {
  std::string t = util::trim(tmpl);
  if (auto parts = split_serial(t)) return parts->prefix + "%";
  std::string head = util::utf8_left(t, std::max<size_t>(1, util::utf8_length(t) - 1));
  return head + "%";
}

std::string invoice_description(const std::vector<std::string>& names) {
  std::vector<std::string> distinct;
  std::set<std::string> seen;
  for (const auto& raw : names) {
    std::string name = util::trim(raw);
    if (name.empty()) continue;
    if (seen.insert(util::casefold(name)).second) distinct.push_back(name);
  }
  if (distinct.empty()) return "aktarım";

  std::string text;
  size_t length = 0;
  for (size_t i = 0; i < distinct.size(); ++i) {
    const size_t sep = text.empty() ? 0 : 3;
    const size_t name_len = util::utf8_length(distinct[i]);
    if (length + sep + name_len <= ACIKLAMA_MAX) {
      if (sep) text += " , ";
      text += distinct[i];
      length += sep + name_len;
      continue;
    }
    const long room = static_cast<long>(ACIKLAMA_MAX) - static_cast<long>(length + sep);
    if (room >= 8) {
      if (sep) text += " , ";
      return text + rtrim(util::utf8_left(distinct[i], static_cast<size_t>(room - 1))) + "…";
    }
    std::string more = " +" + std::to_string(distinct.size() - i);
    if (length + more.size() <= ACIKLAMA_MAX) text += more;
    return text;
  }
  return text;
}

}  // namespace qorvel::invoice

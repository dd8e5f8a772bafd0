/*
 * Finds the stock card for a product by trying one key after another and stopping at the first
 * hit, and also reads stock on hand and words the failure message. resolve_product_stok chooses
 * the keys; for barcodes and codes resolve_in_order walks the client's databases, and
 * resolve_stok_in_db searches a single one. One key is therefore tried in all databases before the
 * next key gets its turn. A miss travels back as a StokMatch without blkodu, so callers test
 * found() and do not wait for an exception.
 */
#include "db/stok_resolve.h"

#include <algorithm>
#include <set>

#include "db/fb_session.h"
#include "util/text.h"

namespace qorvel::db {

namespace {

// Firebird refuses IN lists of more than 1500 values; a transfer rarely has that many cards.
constexpr size_t kInListMax = 1500;
constexpr const char* kStringTruncation = "22001";

// Keeps the order of first insertion, which matters because candidates are tried in that order and
// the first match wins. Blank values are dropped.
void add_unique(std::vector<std::string>& list, std::string value) {
  value = util::trim(value);
  if (!value.empty() && std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
}

StokMatch miss(std::string_view lookup) { return {util::trim(lookup), std::nullopt, "", ""}; }

StokMatch first_match(Connection& con, const std::string& sql, const std::string& lookup) {
  ResultSet rs = con.execute(sql, {lookup});
  return unpack_stok_row(rs.rows.empty() ? nullptr : &rs.rows[0], lookup);
}

// Texts that begin with a blank, read through the column's index: on Firebird
// every such text sorts below "!", on SQL Server LIKE with a fixed start is a seek.
std::string blank_led(const ErpClient& client, const std::string& column) {
  return client.is_firebird() ? column + " < '!'" : column + " LIKE ' %'";
}

// The indexed comparison `column = ?` first (both engines ignore trailing blanks
// there), the trimmed comparison only on a miss: it still finds a value stored
// with leading blanks, and only such a value can match there after a miss, so
// it reads just those. `head` ends in "WHERE ".
StokMatch equal_then_trimmed(ErpClient& client, Connection& con, const std::string& head, const std::string& column,
                             const std::string& lookup) {
  // The catch covers the equality query alone. A value too long for the column ends as a miss at
  // once, since the trimmed comparison would bind the same value.
  try {
    StokMatch m = first_match(con, head + column + " = ?", lookup);
    if (m.found()) return m;
  } catch (const FbError& e) {
    // Longer than the column (Firebird refuses the value): no card can hold it.
    if (e.sqlstate() == kStringTruncation) return miss(lookup);
    // Other errors must reach the caller, or a lost connection would look like a missing card.
    throw;
  }
  // A card stored as "  ABC" is missed by the equality for "ABC" and found here.
  return first_match(con, head + blank_led(client, column) + " AND " + client.sql_trim(column) + " = ?", lookup);
}

std::string stok_columns() { return "STOKKODU, BLKODU, STOK_ADI, BARKODU"; }

// Selects the same four columns in the same order as stok_columns, because unpack_stok_row reads
// by position. The fourth is the card's own barcode; NULLIF turns a blank one into null, so
// COALESCE falls back to the extra barcode that matched.
StokMatch by_extra_barcode(ErpClient& client, Connection& con, const std::string& table,
                           std::string_view database, const std::string& lookup) {
  std::string join = client.is_firebird() ? " JOIN " : " INNER JOIN ";
  std::string sql = "SELECT " + client.sql_first(1) + " s.STOKKODU, s.BLKODU, s.STOK_ADI, COALESCE(NULLIF(" +
                    client.sql_trim("s.BARKODU") + ", ''), " + client.sql_trim("b.BARKODU") + ") FROM " +
                    client.table_sql(table, database) + " b" + join + client.table_sql("STOK", database) +
                    " s ON s.BLKODU = b.BLSTKODU WHERE ";
  return equal_then_trimmed(client, con, sql, "b.BARKODU", lookup);
}

// When two databases hold the same code, the one that stok_databases names first supplies the
// card.
StokMatch resolve_in_order(ErpClient& client, Connection& con, std::string_view lookup, bool by_barcode,
                           bool faturahr) {
  for (const std::string& database : client.stok_databases(faturahr)) {
    StokMatch m = resolve_stok_in_db(client, con, lookup, by_barcode, database);
    if (m.found()) return m;
  }
  return miss(lookup);
}

}  // namespace

// "01234567890123" gives three forms: itself, "1234567890123" without the leading zero, and
// "0123456789012" without the last digit. Forms that repeat an earlier one are skipped, so no
// search runs twice.
std::vector<std::string> barcode_candidates(std::string_view code) {
  std::vector<std::string> out;
  std::string trimmed = util::trim(code);
  if (trimmed.empty()) return out;
  add_unique(out, trimmed);
  std::string packed = util::remove_white_space(trimmed);
  add_unique(out, packed);
  std::string digits;
  for (char c : packed)
    if (c >= '0' && c <= '9') digits += c;
  if (!digits.empty()) {
    add_unique(out, digits);
    if (digits.size() == 14 && digits[0] == '0') add_unique(out, digits.substr(1));
    if (digits.size() == 14) add_unique(out, digits.substr(0, 13));
    // The reverse of the case above: a 13-digit code may be stored with a zero in front to make
    // 14.
    if (digits.size() == 13) add_unique(out, "0" + digits);
  }
  // Works on the compact text, so letters count too. "00012345678" adds "12345678"; "0001234567"
  // adds nothing, because seven characters would match too loosely. A code of zeros alone has no
  // first other character and is left out.
  size_t zeros = packed.find_first_not_of('0');
  if (zeros != std::string::npos && zeros > 0 && util::utf8_length(packed.substr(zeros)) >= 8)
    add_unique(out, packed.substr(zeros));
  return out;
}

// No row, or a row with fewer than four columns, is a miss that carries the lookup as it was
// given. A card with an empty code takes the lookup as its stok_kodu.
StokMatch unpack_stok_row(const Row* row, std::string_view lookup) {
  if (!row || row->size() < 4) return {std::string(lookup), std::nullopt, "", ""};
  std::string kod = (*row)[0].as_text();
  StokMatch m;
  m.stok_kodu = kod.empty() ? std::string(lookup) : kod;
  m.blkodu = (*row)[1].as_int();
  m.stok_adi = (*row)[2].as_text();
  m.barkodu = util::trim((*row)[3].as_text());
  return m;
}

StokMatch resolve_stok_in_db(ErpClient& client, Connection& con, std::string_view lookup, bool by_barcode,
                             std::string_view database) {
  std::string key = util::trim(lookup);
  // A blank key is a miss without a query. So is a blank database on SQL Server, where the table
  // name needs one.
  if (key.empty() || (!client.is_firebird() && util::trim(database).empty())) return miss(key);
  std::string stok = client.table_sql("STOK", database);
  std::string column = by_barcode ? "BARKODU" : "STOKKODU";
  StokMatch m = equal_then_trimmed(
      client, con, "SELECT " + client.sql_first(1) + " " + stok_columns() + " FROM " + stok + " WHERE ", column, key);
  // Stock codes end here; the extra tables hold barcodes and are asked after STOK itself has
  // missed.
  if (m.found() || !by_barcode) return m;
  std::vector<std::string> extra_tables{"STOK_BARKOD"};
  if (client.is_firebird()) extra_tables.push_back("BARKOD");
  for (const std::string& table : extra_tables) {
    // Selecting from a table that does not exist would raise an error and end the search, so its
    // presence is checked first.
    if (!client.table_exists(con, table, database)) continue;
    m = by_extra_barcode(client, con, table, database, key);
    if (m.found()) return m;
  }
  return m;
}

StokMatch resolve_stok(ErpClient& client, Connection& con, std::string_view lookup, bool by_barcode) {
  return resolve_in_order(client, con, lookup, by_barcode, false);
}

StokMatch resolve_stok_faturahr(ErpClient& client, Connection& con, std::string_view lookup, bool by_barcode) {
  return resolve_in_order(client, con, lookup, by_barcode, true);
}

StokMatch resolve_stok_by_adi(ErpClient& client, Connection& con, std::string_view adi, bool faturahr) {
  std::string name = util::trim(adi);
  if (name.empty()) return miss("");
  for (const std::string& database : client.stok_databases(faturahr)) {
    // Two rows are enough to tell a unique name from a shared one without reading every card of
    // that name.
    std::string sql = "SELECT " + client.sql_first(2) + " " + stok_columns() + " FROM " +
                      client.table_sql("STOK", database) + " WHERE " + client.sql_trim("STOK_ADI") + " = ?";
    ResultSet rs;
    if (client.is_firebird()) {
      rs = con.execute(sql, {name});
    } else {
      try {
        rs = con.execute(sql, {name});
      } catch (const std::exception&) {
        continue;  // a database without a usable STOK table: try the next one
      }
    }
    if (rs.rows.size() == 1) return unpack_stok_row(&rs.rows[0], name);
    // Two cards in the first database end the search as a miss, even if the next database has
    // exactly one. No rows at all moves on to the next.
    if (!rs.rows.empty()) break;  // the name is ambiguous
  }
  return miss(name);
}

// Runs from the most specific key to the least. A product with barcode, code and name uses up all
// barcode forms in all databases before the code is looked at, and the name comes last.
StokMatch resolve_product_stok(ErpClient& client, Connection& con, const StokLookup& product, bool faturahr) {
  std::string barkod = util::trim(product.barkodu);
  std::string kod = util::trim(product.stok_kodu);
  std::string adi = util::trim(product.stok_adi);
  auto resolve = [&](const std::string& lookup, bool by_barcode) {
    return faturahr ? resolve_stok_faturahr(client, con, lookup, by_barcode)
                    : resolve_stok(client, con, lookup, by_barcode);
  };
  if (!barkod.empty()) {
    for (const std::string& candidate : barcode_candidates(barkod)) {
      StokMatch m = resolve(candidate, true);
      if (m.found()) return m;
    }
  }
  if (!kod.empty()) {
    StokMatch m = resolve(kod, false);
    if (m.found()) return m;
    // A barcode may have been entered in the code field. It is tried as it stands, without the
    // variants made for the barcode field.
    m = resolve(kod, true);
    if (m.found()) return m;
  }
  if (!adi.empty()) {
    StokMatch m = resolve_stok_by_adi(client, con, adi, faturahr);
    if (m.found()) return m;
  }
  // The miss names the barcode if there was one, otherwise the code. For a product with a name
  // alone that text is empty.
  return miss(!barkod.empty() ? barkod : kod);
}

StokMatch resolve_product_stok(ErpClient& client, Connection& con, const parser::BeklemeProduct& product,
                               bool faturahr) {
  return resolve_product_stok(client, con, StokLookup{product.barkodu, product.stok_kodu, product.stok_adi}, faturahr);
}

// Reads the wolvox_db database alone, so the key must come from there; the same number in another
// database may be a different card.
std::string fetch_stok_barkodu(ErpClient& client, Connection& con, std::optional<int64_t> blkodu) {
  if (!blkodu || *blkodu == 0) return {};
  ResultSet rs = con.execute("SELECT " + client.sql_first(1) + " BARKODU FROM " +
                                 client.table_sql("STOK", client.wolvox_db()) + " WHERE BLKODU = ?",
                             {*blkodu});
  return rs.rows.empty() || rs.rows[0].empty() ? std::string() : util::trim(rs.rows[0][0].as_text());
}

std::map<int64_t, double> get_stok_kalan_map(ErpClient& client, Connection& con,
                                             const std::vector<int64_t>& keys) {
  // The set drops repeats and zeros, so each key is bound once and lands in one chunk.
  std::set<int64_t> distinct;
  for (int64_t k : keys)
    if (k != 0) distinct.insert(k);
  std::map<int64_t, double> out;
  std::vector<int64_t> sorted(distinct.begin(), distinct.end());
  std::string db = client.wolvox_db();
  // 3200 keys run as three queries with 1500, 1500 and 200 marks. Grouping is by key and no key is
  // in two chunks, so the results need no adding up.
  for (size_t start = 0; start < sorted.size(); start += kInListMax) {
    size_t end = std::min(sorted.size(), start + kInListMax);
    Params params;
    std::string marks;
    for (size_t i = start; i < end; ++i) {
      params.emplace_back(sorted[i]);
      marks += marks.empty() ? "?" : ", ?";
    }
    // The SILINDI test belongs in the join condition: in WHERE it could not spare a card whose
    // moves are all deleted, and that card would lose its row. Here its sums are null and count as
    // 0. Moves of 10 and 5 in and 3 out give 12.
    std::string sql = "SELECT s.BLKODU, " + client.sql_null_or("SUM(sh.KPB_GMIK)", "0") + " - " +
                      client.sql_null_or("SUM(sh.KPB_CMIK)", "0") + " AS KALAN_MIKTAR FROM " +
                      client.table_sql("STOK", db) + " s LEFT JOIN " + client.table_sql("STOKHR", db) +
                      " sh ON sh.BLSTKODU = s.BLKODU AND " + client.sql_null_or("sh.SILINDI", "0") +
                      " = 0 WHERE s.BLKODU IN (" + marks + ") GROUP BY s.BLKODU";
    ResultSet rs = con.execute(sql, params);
    for (const Row& row : rs.rows)
      if (row.size() >= 2) out[row[0].as_int()] = row[1].as_double();
  }
  // Keys without a STOK row get 0 as well, so a caller cannot tell an unknown card from an empty
  // stock. Values already read stay untouched.
  for (int64_t k : sorted) out.try_emplace(k, 0.0);
  return out;
}

// Firebird has its own shorter wording and returns early. An empty name or a rec_no of 0 drops its
// line in both versions.
std::string format_stok_not_found(const ErpClient& client, std::string_view lookup, bool by_barcode,
                                  std::string_view stok_adi, int64_t rec_no, std::string_view context) {
  std::string field = by_barcode ? "BARKODU" : "STOKKODU";
  std::string ctx(context);
  std::vector<std::string> lines;
  if (client.is_firebird()) {
    lines.push_back("Stok bulunamadı (" + ctx + ") — Firebird STOK");
    lines.push_back("  Aranan " + field + ": " + std::string(lookup));
    if (!stok_adi.empty()) lines.push_back("  Stok adı: " + std::string(stok_adi));
    if (rec_no != 0) lines.push_back("  RecNo: " + std::to_string(rec_no));
    lines.push_back("  Firebird STOK / STOK_BARKOD içinde yok veya kod/barkod uyuşmuyor.");
    return util::join(lines, "\n");
  }
  lines.push_back("Stok bulunamadı (" + ctx + ")");
  lines.push_back("  Wolvox STOK tablosunda eşleşme yok.");
  lines.push_back("  Aranan " + field + ": " + std::string(lookup));
  if (!stok_adi.empty()) lines.push_back("  Bekleme stok adı: " + std::string(stok_adi));
  if (rec_no != 0) lines.push_back("  Ürün satır no: " + std::to_string(rec_no));
  // Lists the databases in invoice-line order whatever `context` says, and names two at most.
  std::vector<std::string> dbs = client.stok_databases(true);
  lines.push_back("  Aranan veritabanları: " + (dbs.empty() ? std::string() : dbs[0]));
  // 24 blanks is the width of the label on the line before, so the second name stands under the
  // first.
  if (dbs.size() > 1) lines.push_back(std::string(24, ' ') + dbs[1]);
  lines.push_back("  Çözüm: Wolvox'ta bu " + util::to_lower(field) +
                  " ile stok kartı tanımlayın veya beklemenin barkod/stok kodunu düzeltin.");
  return util::join(lines, "\n");
}

}  // namespace qorvel::db

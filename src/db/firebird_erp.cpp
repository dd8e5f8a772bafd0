/*
 * Answers the ERP base class's open steps for Firebird. next_sequence, table_exists and
 * delete_invoice_rows work on the connection the caller passes and end no transaction themselves,
 * so the deletes stand or fall with the caller's commit. Nothing here locks table_cache_, which
 * table_exists fills as it goes.
 */
#include "db/firebird_erp.h"

#include <utility>

#include "util/errors.h"
#include "util/text.h"

namespace qorvel::db {

namespace {

bool generator_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Takes a negative count as 0, so that it cannot lower a sum: 2, -1 and 1 add up to 3.
int64_t counted(const ResultSet& rs) { return rs.affected > 0 ? rs.affected : 0; }

// One DELETE per key; the counts summed.
int64_t delete_each(Connection& con, const std::string& sql, const std::vector<int64_t>& keys) {
  if (keys.empty()) return 0;
  std::unique_ptr<Statement> st = con.prepare(sql);
  int64_t total = 0;
  for (int64_t key : keys) total += counted(st->execute({key}));
  return total;
}

}  // namespace

// An identifier cannot be bound as a parameter, so next_sequence writes the name into the SQL text
// and this check keeps it one plain name: " FATURA_GEN " comes back trimmed, "A B" throws.
std::string checked_generator_name(std::string_view name) {
  std::string trimmed = util::trim(name);
  if (trimmed.empty()) throw ValueError("Generator adı boş.");
  for (char c : trimmed)
    if (!generator_char(c)) throw ValueError("Geçersiz generator: " + trimmed);
  return trimmed;
}

FirebirdErpClient::FirebirdErpClient(ConnectionOpener opener, ErpSequenceNames sequences)
    : opener_(std::move(opener)), sequences_(std::move(sequences)) {}

std::string FirebirdErpClient::table_sql(std::string_view table, std::string_view) const {
  return std::string(table);
}

std::vector<std::string> FirebirdErpClient::stok_databases(bool) const { return {wolvox_db()}; }

std::unique_ptr<Connection> FirebirdErpClient::connect() { return opener_(); }

// GEN_ID raises the generator and returns the new value, 42 when it stood at 41. Generators work
// outside transactions: a rollback does not give the key back, so keys are unique but may have
// gaps.
int64_t FirebirdErpClient::next_sequence(Connection& con, const std::string& name, const std::string&) {
  std::string gen = checked_generator_name(name);
  ResultSet rs = con.execute("SELECT GEN_ID(" + gen + ", 1) FROM RDB$DATABASE");
  if (rs.rows.empty() || rs.rows[0].empty()) throw RuntimeError("Generator değeri okunamadı: " + gen);
  return rs.rows[0][0].as_int();
}

bool FirebirdErpClient::table_exists(Connection& con, std::string_view table, std::string_view) {
  // Firebird stores unquoted names in upper case, hence the folding; the same folded name keys the
  // cache.
  std::string name = util::to_upper(util::trim(table));
  if (name.empty()) return false;
  if (auto it = table_cache_.find(name); it != table_cache_.end()) return it->second;
  ResultSet rs = con.execute("SELECT 1 FROM RDB$RELATIONS WHERE TRIM(RDB$RELATION_NAME) = ?", {name});
  bool exists = !rs.rows.empty();
  // A "no" is kept as well as a "yes", so a table created later stays unseen by this client.
  table_cache_[name] = exists;
  return exists;
}

std::vector<std::string> FirebirdErpClient::list_kasa_adlari(Connection* con) {
  return with_connection(con, [&](Connection& c) {
    try {
      return ErpClient::list_kasa_adlari(&c);
    } catch (const std::exception&) {
      // Older KASA tables have no AKTIF column: every box counts as active.
      return trimmed_first_column(c.execute("SELECT KASA_ADI FROM KASA ORDER BY KASA_ADI"));
    }
  });
}

DeleteCounts FirebirdErpClient::delete_invoice_rows(Connection& con, int64_t blftkodu, const InvoiceKeys& keys,
                                                    const std::string&) {
  // The trail's keys first; then whatever still carries the invoice's markers,
  // so that no account, cash, stock or line row outlives its invoice.
  auto marker = [&](const char* prefix) { return util::utf8_left(prefix + std::to_string(blftkodu), 30); };
  // Stock, line and invoice rows are counted; cash and account rows are deleted uncounted.
  DeleteCounts counts;
  delete_each(con, "DELETE FROM KASAHR WHERE BLKODU = ?", keys.kasahr);
  // Has to run before the CARIHR deletes: it finds cash rows through the account rows marked, say,
  // "FTK_125" for invoice 125, and would match nothing once those are gone.
  con.execute("DELETE FROM KASAHR WHERE BLCHKODU IN (SELECT BLKODU FROM CARIHR WHERE ENTEGRASYON = ?)",
              {marker("FTK_")});
  delete_each(con, "DELETE FROM CARIHR WHERE BLKODU = ?", keys.carihr);
  con.execute("DELETE FROM CARIHR WHERE ENTEGRASYON IN (?, ?)", {marker("FTO_"), marker("FTK_")});
  // A row deleted by key is no longer there for the marker, so none counts twice: 3 by key and 1
  // more by marker give 4.
  counts.stokhr = delete_each(con, "DELETE FROM STOKHR WHERE BLKODU = ?", keys.stokhr) +
                  counted(con.execute("DELETE FROM STOKHR WHERE ENTEGRASYON = ?", {marker("FT_")}));
  counts.faturahr = delete_each(con, "DELETE FROM FATURAHR WHERE BLKODU = ?", keys.faturahr) +
                    counted(con.execute("DELETE FROM FATURAHR WHERE BLFTKODU = ?", {blftkodu}));
  counts.fatura = counted(con.execute("DELETE FROM FATURA WHERE BLKODU = ?", {blftkodu}));
  return counts;
}

}  // namespace qorvel::db

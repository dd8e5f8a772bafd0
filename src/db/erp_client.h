#pragma once
// The ERP client: one method set for writing, reading back and removing Wolvox
// invoices, shared by the Firebird client (FirebirdErpClient) and the SQL
// Server client, so that the invoice service, the stock check, verification,
// repair, undo and the probe never ask which backend they talk to.
//
// What every implementation promises:
// - Connections. connect() opens a connection with automatic commit off. Every
//   operation that takes a Connection& runs on the caller's connection inside
//   the caller's transaction and neither commits, rolls back nor closes it; only
//   the caller (service, verification, undo) does. Operations without a
//   connection argument open their own, commit what they wrote and close it in
//   every case (also on failure, after a rollback).
// - SQL. Values always travel as "?" parameters. Table names are addressed by
//   table_sql() (bare on Firebird, "[db]..TABLE" on SQL Server with "]" doubled);
//   no text from settings or records is ever pasted unchecked into SQL.
// - Errors. Database errors propagate unchanged (RuntimeError from the
//   connection layer); bad names raise ValueError with a Turkish message before
//   any statement runs.
// - State. The only state is the table-existence cache, kept for the client's
//   whole life. Keys drawn from sequences are not given back on rollback.
//
// Backend-specific SQL lives in the implementations (naming, sequences, table
// existence, cash-box list, deletion); everything that differs only in SQL
// spelling (TOP/FIRST, ISNULL/COALESCE, TRIM) is written once here, on top of
// the dialect helpers, and serves both backends.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/erp_memory.h"
#include "db/value.h"

namespace qorvel::db {

enum class ErpBackend { Firebird, SqlServer };

// A whole database row as (column name, value) pairs in the database's column
// order, e.g. the customer card read by get_cari_full.
using ErpRecord = std::vector<std::pair<std::string, Value>>;
// Value of a column by name (ASCII case-insensitive); nullptr when missing.
const Value* find_field(const ErpRecord& record, std::string_view name);
// The first column's values as trimmed texts, null and empty ones dropped.
std::vector<std::string> trimmed_first_column(const ResultSet& rs);

// Generator / sequence names; an empty name means its default.
struct ErpSequenceNames {
  std::string fatura = "FATURA_GEN";
  std::string faturahr = "FATURAHR_GEN";
  std::string stokhr = "STOKHR_GEN";
  std::string carihr = "CARIHR_GEN";
  std::string kasahr = "KASAHR_GEN";
};

// One row for an ERP table, as the row builders return it (columns in the
// ERP's order, values in the same order).
struct ErpRow {
  std::string table;                 // bare table name: "FATURA", "STOKHR", …
  std::vector<std::string> columns;  // bound columns, same length as values
  Params values;
  // Columns filled with the database server's clock (STOKHR TARIHI, KAYIT_TARIHI).
  std::vector<std::string> server_now_columns;
  // When set, a backend that checks insert counts (SQL Server) raises
  // RuntimeError with this text unless exactly one row was inserted
  // ("FATURAHR satırı eklenemedi."). Firebird does not examine the count.
  std::string count_error;
};

// Row keys that a trail recorded for one invoice; an empty list means "not given".
struct InvoiceKeys {
  std::vector<int64_t> faturahr;
  std::vector<int64_t> stokhr;
  std::vector<int64_t> carihr;
  std::vector<int64_t> kasahr;
};

// Rows removed by a deletion (driver counts; an unreported count is 0).
struct DeleteCounts {
  int64_t stokhr = 0;
  int64_t faturahr = 0;
  int64_t fatura = 0;
  bool nothing_deleted() const { return stokhr == 0 && faturahr == 0 && fatura == 0; }
};

struct InvoiceRef {
  int64_t blkodu = 0;
  std::string fatura_no;  // null reads as empty
};

// A LIKE pattern that matches a literal prefix: bind `pattern`, append `clause`
// right after the "?" (e.g. "FATURA_NO LIKE ?" + clause).
struct LikePrefix {
  std::string pattern;
  std::string clause;
};

class ErpClient {
 public:
  virtual ~ErpClient() = default;

  // ---- naming and dialect --------------------------------------------------
  virtual ErpBackend backend() const = 0;
  bool is_firebird() const { return backend() == ErpBackend::Firebird; }
  // "Firebird" or "SQL", as messages name the backend.
  std::string label() const { return is_firebird() ? "Firebird" : "SQL"; }
  // Database of the invoice tables / of STOKHR ("FIREBIRD" on Firebird).
  virtual std::string wolvox_db() const = 0;
  virtual std::string wolvox_db_stokhr() const = 0;
  // "firebird" on Firebird; the ODBC driver in use on SQL Server.
  virtual std::string active_driver() const = 0;
  // SQL text naming a table. Empty database: the table's home (STOKHR in
  // wolvox_db_stokhr, every other table in wolvox_db). Firebird ignores it.
  virtual std::string table_sql(std::string_view table, std::string_view database = {}) const = 0;
  // Databases searched for stock cards, in order (faturahr: invoice-line order).
  // Firebird: one entry, its own file.
  virtual std::vector<std::string> stok_databases(bool faturahr) const = 0;

  std::string sql_first(int n) const;                                  // "FIRST n" / "TOP n"
  std::string sql_trim(std::string_view expr) const;                   // "TRIM(e)" / "LTRIM(RTRIM(e))"
  std::string sql_null_or(std::string_view expr, std::string_view def) const;  // COALESCE / ISNULL
  std::string sql_now() const;                                         // CURRENT_TIMESTAMP / GETDATE()
  std::string sql_length(std::string_view expr) const;  // CHAR_LENGTH(TRIM(e)) / LEN(e)
  // Literal prefix match: "%", "_" and the escape character (and "[" on SQL
  // Server) match only themselves.
  LikePrefix like_prefix(std::string_view prefix) const;
  // "`column` begins with `prefix`", taken literally, read through the
  // column's index: STARTING WITH on Firebird (a LIKE parameter reads the
  // whole table there), the escaped LIKE on SQL Server. Appends its parameter.
  std::string sql_starts_with(const std::string& column, std::string_view prefix, Params& params) const;

  // ---- connection and keys -------------------------------------------------
  virtual std::unique_ptr<Connection> connect() = 0;
  // Next key of a sequence (SQL Server) / generator (Firebird). Firebird trims
  // the name and refuses an empty one ("Generator adı boş.") or one with a
  // character outside [A-Za-z0-9_$] ("Geçersiz generator: {name}") before any
  // statement runs; SQL Server quotes the name. `database` empty: wolvox_db.
  virtual int64_t next_sequence(Connection& con, const std::string& name,
                                const std::string& database = {}) = 0;
  virtual const ErpSequenceNames& sequences() const = 0;
  int64_t next_fatura_blkodu(Connection& con);
  int64_t next_faturahr_blkodu(Connection& con);
  int64_t next_stokhr_blkodu(Connection& con);
  int64_t next_carihr_blkodu(Connection& con);
  int64_t next_kasahr_blkodu(Connection& con);

  // ---- lookups -------------------------------------------------------------
  // Highest SIRA_NO of an invoice's lines (0 without lines); sees rows written
  // earlier in the same transaction.
  int64_t max_sira_no(Connection& con, int64_t blftkodu);
  // Whether a table exists (names trimmed, upper-cased; empty → false). Answers
  // are cached for the client's life.
  virtual bool table_exists(Connection& con, std::string_view table, std::string_view database = {}) = 0;
  // Active cash boxes, trimmed, empty names dropped. Null connection: own one.
  // Firebird also copes with a KASA table without AKTIF.
  virtual std::vector<std::string> list_kasa_adlari(Connection* con = nullptr);
  // Active warehouses, else the names used in stock moves. Null connection: own one.
  std::vector<std::string> list_depo_adlari(Connection* con = nullptr);
  // The active cash box that matches a preferred name (case-folded equal, else
  // containing / contained), else the preferred name trimmed; "" for "".
  std::string resolve_kasa_adi(Connection& con, std::string_view preferred);
  // CARI.BLKODU of a customer code (trimmed); absent when no row.
  std::optional<int64_t> resolve_blcrkodu(Connection& con, std::string_view carikodu);
  // The whole CARI row of a customer code (trimmed); absent when no row.
  std::optional<ErpRecord> get_cari_full(Connection& con, std::string_view carikodu);
  // The highest existing invoice number and the highest stock-move document
  // number of a literal prefix followed only by digits ("GR" finds GR0150 and
  // GR10000, never GRE2026…), invoice number first, trimmed; none when there is
  // none. An error of the stock-move read is ignored.
  std::vector<std::string> collect_document_numbers(Connection& con, std::string_view prefix);
  // Whether an invoice or a stock move already carries this number.
  bool document_number_stored(Connection& con, std::string_view number);
  // Drops the remembered numbers of a prefix: the next read is a whole one.
  void forget_document_numbers(std::string_view prefix);
  // Whether the prefix's highest invoice number is remembered: its next read
  // follows only the rows written since.
  bool remembers_numbers(std::string_view prefix) const;
  // The highest number of one column (longest significant digits, then
  // highest). The first call reads that prefix's numbers only, through the
  // column's index; the client then remembers the number and the key mark
  // (generator, or highest key on SQL Server), and later calls read only rows
  // above the mark, after checking that the remembered number is still there
  // and that keys are not drawn below the mark again (else they read the
  // prefix again). `sequence` draws the table's keys.
  std::optional<std::string> highest_document_number(Connection& con, const std::string& column,
                                                     const std::string& table, const std::string& sequence,
                                                     std::string_view prefix);
  // Remembers into `memory`, shared with the other clients the caller keeps
  // it for; `database` names where this client writes (its location).
  void share_memory(std::shared_ptr<ErpMemory> memory, std::string database) {
    memory_ = std::move(memory);
    database_ = std::move(database);
  }
  SaleLines& sale_lines() { return memory_->sale_lines; }
  const std::string& database_name() const { return database_; }
  // A key at least as high as every key the table holds now.
  int64_t key_mark(Connection& con, const std::string& table, const std::string& sequence);
  // Full pending record from the pending list when the client offers it (SQL
  // Server); absent otherwise. Runs on its own connection.
  virtual std::optional<ErpRecord> get_bekleme_full(int64_t /*blkodu*/) { return std::nullopt; }

  // ---- inserts -------------------------------------------------------------
  // Inserts one row into row.table (addressed by table_sql) and returns the
  // driver's count (-1 when not reported). See ErpRow::count_error.
  virtual int64_t insert_row(Connection& con, const ErpRow& row);

  // ---- deletion and prefix search -------------------------------------------
  // Removes one invoice's rows on the caller's connection, without committing:
  // cash, account, stock-move and line rows, then the header. With key lists
  // the listed rows go; without, the rows are found by the invoice's markers
  // (ENTEGRASYON FT_/FTO_/FTK_ + key, BLFTKODU; SQL Server also by number).
  // Returns (stock moves, lines, headers) deleted.
  virtual DeleteCounts delete_invoice_rows(Connection& con, int64_t blftkodu, const InvoiceKeys& keys,
                                           const std::string& fatura_no) = 0;
  // Whole deletion in its own connection and transaction: all or nothing.
  DeleteCounts delete_invoice(int64_t blftkodu, const InvoiceKeys& keys = {}, const std::string& fatura_no = {});
  // Invoices whose FATURA_NO begins with the literal prefix; no order.
  std::vector<InvoiceRef> find_invoices_with_prefix(Connection& con, std::string_view prefix);
  std::vector<InvoiceRef> find_invoices_with_prefix(std::string_view prefix);

 protected:
  // Where the remembered number of one prefix of one column is kept.
  std::string number_mark_key(const std::string& table, const std::string& column, std::string_view prefix) const;
  // The client's own until shared.
  std::shared_ptr<ErpMemory> memory_ = std::make_shared<ErpMemory>();
  std::string database_;

  // Runs f on the given connection, or on an own one that is rolled back (only
  // reads run this way) and closed afterwards, also when f throws.
  template <class F>
  auto with_connection(Connection* con, F&& f) {
    if (con) return f(*con);
    std::unique_ptr<Connection> own = connect();
    TransactionGuard guard(*own);
    return f(*own);
  }
};

}  // namespace qorvel::db

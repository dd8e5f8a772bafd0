#pragma once
// The one small connection interface that the Firebird and the ODBC layers
// implement; clients build their own SQL on top of it.
//
// Promises: values travel only as parameters ("?" placeholders); a connection
// runs inside one open transaction until commit() or rollback() (unless opened
// with automatic commit); every statement and result is closed before the call
// returns or throws; errors throw RuntimeError with the driver's text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/value.h"

namespace qorvel::db {

struct ResultSet {
  std::vector<std::string> columns;  // names as the database reports them (aliases win)
  std::vector<Row> rows;
  int64_t affected = -1;             // rows changed by INSERT/UPDATE/DELETE; -1 for a query

  // Index of a column by name (case-insensitive ASCII); -1 when missing.
  int column_index(const std::string& name) const;
  // Value of a column in a row, null when the column is missing.
  const Value& at(size_t row, const std::string& name) const;
};

// A prepared statement, executed many times with different parameters.
class Statement {
 public:
  virtual ~Statement() = default;
  virtual ResultSet execute(const Params& params = {}) = 0;
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
  // Prepares, executes once and closes the statement.
  virtual ResultSet execute(const std::string& sql, const Params& params = {});
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual void close() = 0;
};

// Rolls back unless commit() was called: one guard per invoice.
class TransactionGuard {
 public:
  explicit TransactionGuard(Connection& conn) : conn_(conn) {}
  ~TransactionGuard();
  TransactionGuard(const TransactionGuard&) = delete;
  TransactionGuard& operator=(const TransactionGuard&) = delete;
  void commit();

 private:
  Connection& conn_;
  bool done_ = false;
};

}  // namespace qorvel::db

#pragma once
// A connection view that keeps every statement run through execute() prepared
// for reuse, so the lookups and key draws that repeat once per invoice line
// are prepared once per invoice. Lives inside one transaction; destroy it
// before the connection is committed or closed.
#include <map>
#include <memory>
#include <string>

#include "db/connection.h"

namespace qorvel::invoice {

class StatementCache : public db::Connection {
 public:
  explicit StatementCache(db::Connection& inner) : inner_(inner) {}
  std::unique_ptr<db::Statement> prepare(const std::string& sql) override { return inner_.prepare(sql); }
  db::ResultSet execute(const std::string& sql, const db::Params& params = {}) override;
  void commit() override { inner_.commit(); }
  void rollback() override { inner_.rollback(); }
  void close() override { inner_.close(); }

 private:
  db::Connection& inner_;
  std::map<std::string, std::unique_ptr<db::Statement>> statements_;
};

}  // namespace qorvel::invoice

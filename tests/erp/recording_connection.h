/*
 * Lets a test count and inspect the SQL that code sends to a real store. Each prepared statement
 * keeps its text and, on every execution, adds that text and the parameters to a log owned by the
 * test, then runs the inner statement. Preparing alone leaves no entry.
 */
#pragma once
// A connection that records every statement it runs before passing it on.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"

namespace qorvel::erptest {

struct StatementLog {
  std::vector<std::pair<std::string, db::Params>> entries;
  size_t count_containing(const std::string& text) const {
    size_t n = 0;
    for (const auto& e : entries) n += e.first.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
};

class RecordingConnection : public db::Connection {
 public:
  RecordingConnection(std::unique_ptr<db::Connection> inner, StatementLog& log)
      : inner_(std::move(inner)), log_(log) {}
  std::unique_ptr<db::Statement> prepare(const std::string& sql) override {
    struct Recorded : db::Statement {
      std::unique_ptr<db::Statement> st;
      std::string sql;
      StatementLog* log;
      db::ResultSet execute(const db::Params& p) override {
        // Logged before the inner call, so a statement that throws is still counted.
        log->entries.emplace_back(sql, p);
        return st->execute(p);
      }
    };
    auto r = std::make_unique<Recorded>();
    r->st = inner_->prepare(sql);
    r->sql = sql;
    r->log = &log_;
    return r;
  }
  void commit() override { inner_->commit(); }
  void rollback() override { inner_->rollback(); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<db::Connection> inner_;
  // Held by reference: the log must outlive this connection and its statements.
  StatementLog& log_;
};

}  // namespace qorvel::erptest

#pragma once
// A connection that records every statement and answers from a script: lets
// the SQL Server client's statement flow be checked without a server.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "util/errors.h"

namespace qorvel::db::testing {

struct Executed {
  std::string sql;
  Params params;
};

struct Script {
  // Answer for a statement (by default an empty result with no row count).
  std::function<ResultSet(const std::string& sql, const Params& params)> answer;
  std::vector<Executed> executed;
  std::vector<std::string> events;  // "exec", "commit", "rollback", "close" in order

  std::vector<std::string> sqls() const {
    std::vector<std::string> out;
    for (const Executed& e : executed) out.push_back(e.sql);
    return out;
  }
};

inline ResultSet rows_of(std::vector<Row> rows, std::vector<std::string> columns = {"C"}) {
  ResultSet rs;
  rs.columns = std::move(columns);
  rs.rows = std::move(rows);
  return rs;
}

inline ResultSet affected(int64_t n) {
  ResultSet rs;
  rs.affected = n;
  return rs;
}

class ScriptedConnection : public Connection {
 public:
  explicit ScriptedConnection(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  ~ScriptedConnection() override {
    if (!closed_) script_->events.push_back("close");
  }

  std::unique_ptr<Statement> prepare(const std::string& sql) override {
    struct St : Statement {
      ScriptedConnection* c;
      std::string sql;
      ResultSet execute(const Params& p) override { return c->run(sql, p); }
    };
    auto st = std::make_unique<St>();
    st->c = this;
    st->sql = sql;
    return st;
  }
  void commit() override { script_->events.push_back("commit"); }
  void rollback() override { script_->events.push_back("rollback"); }
  void close() override {
    if (!closed_) script_->events.push_back("close");
    closed_ = true;
  }

 private:
  ResultSet run(const std::string& sql, const Params& p) {
    script_->executed.push_back({sql, p});
    script_->events.push_back("exec");
    return script_->answer ? script_->answer(sql, p) : ResultSet{};
  }

  std::shared_ptr<Script> script_;
  bool closed_ = false;
};

}  // namespace qorvel::db::testing

#include "db/kept_connection.h"

#include <exception>

namespace qorvel::db {

namespace {

// The kept connection as callers see it: everything but close() goes through.
class LentConnection final : public Connection {
 public:
  explicit LentConnection(Connection& con) : con_(con) {}
  std::unique_ptr<Statement> prepare(const std::string& sql) override { return con_.prepare(sql); }
  ResultSet execute(const std::string& sql, const Params& params) override { return con_.execute(sql, params); }
  void commit() override { con_.commit(); }
  void rollback() override { con_.rollback(); }
  void close() override {}

 private:
  Connection& con_;
};

}  // namespace

std::unique_ptr<Connection> lend(Connection& con) { return std::make_unique<LentConnection>(con); }

ConnectionKeeper::Keeping::~Keeping() {
  if (--keeper_.depth_ > 0) return;
  auto kept = std::move(keeper_.kept_);
  if (!kept) return;
  try {
    kept->rollback();
    kept->close();
  } catch (const std::exception&) {
    // Closing at the end of a command: nothing is left to save.
  }
}

void ConnectionKeeper::Keeping::end_transaction() {
  if (keeper_.kept_) keeper_.kept_->rollback();
}

std::unique_ptr<ConnectionKeeper::Keeping> ConnectionKeeper::keep() {
  ++depth_;
  return std::make_unique<Keeping>(*this);
}

std::unique_ptr<Connection> ConnectionKeeper::connection() {
  if (depth_ == 0) return open_();
  if (!kept_) kept_ = open_();
  return lend(*kept_);
}

}  // namespace qorvel::db

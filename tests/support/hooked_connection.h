#pragma once
// A connection for tests that runs a hook once, before the first statement
// whose text starts with a given head, on whatever thread runs it.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "db/connection.h"

namespace qorvel::testing {

// A connection that runs `hook` once, before the first statement whose text
// starts with `head`.
class HookedConnection : public db::Connection {
 public:
  HookedConnection(std::unique_ptr<db::Connection> inner, std::string head, std::function<void()> hook)
      : inner_(std::move(inner)), head_(std::move(head)), hook_(std::move(hook)) {}
  std::unique_ptr<db::Statement> prepare(const std::string& sql) override {
    struct Hooked : db::Statement {
      std::unique_ptr<db::Statement> st;
      std::function<void()>* hook;
      db::ResultSet execute(const db::Params& p) override {
        if (hook && *hook) std::exchange(*hook, nullptr)();
        return st->execute(p);
      }
    };
    auto h = std::make_unique<Hooked>();
    h->st = inner_->prepare(sql);
    h->hook = sql.rfind(head_, 0) == 0 ? &hook_ : nullptr;
    return h;
  }
  void commit() override { inner_->commit(); }
  void rollback() override { inner_->rollback(); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<db::Connection> inner_;
  std::string head_;
  std::function<void()> hook_;
};

}  // namespace qorvel::testing

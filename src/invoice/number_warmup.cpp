#include "invoice/number_warmup.h"

#include <exception>

#include "invoice/evrak.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {

struct Stopped : std::exception {
  const char* what() const noexcept override { return "sayı okuması durduruldu"; }
};

void throw_if(const std::stop_token& stop) {
  if (stop.stop_requested()) throw Stopped();
}

class StoppableStatement final : public db::Statement {
 public:
  StoppableStatement(std::unique_ptr<db::Statement> inner, std::stop_token stop)
      : inner_(std::move(inner)), stop_(std::move(stop)) {}
  db::ResultSet execute(const db::Params& params) override {
    throw_if(stop_);
    return inner_->execute(params);
  }

 private:
  std::unique_ptr<db::Statement> inner_;
  std::stop_token stop_;
};

// The read's connection: once a stop is asked for, the next statement throws
// instead of running, so a read of many batches ends after the one in hand.
class StoppableConnection final : public db::Connection {
 public:
  StoppableConnection(std::unique_ptr<db::Connection> inner, std::stop_token stop)
      : inner_(std::move(inner)), stop_(std::move(stop)) {}
  std::unique_ptr<db::Statement> prepare(const std::string& sql) override {
    throw_if(stop_);
    return std::make_unique<StoppableStatement>(inner_->prepare(sql), stop_);
  }
  db::ResultSet execute(const std::string& sql, const db::Params& params) override {
    throw_if(stop_);
    return inner_->execute(sql, params);
  }
  void commit() override { inner_->commit(); }
  void rollback() override { inner_->rollback(); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<db::Connection> inner_;
  std::stop_token stop_;
};

}  // namespace

NumberWarmup::NumberWarmup(ClientMaker make_client, std::vector<std::string> templates)
    : thread_([this, make_client = std::move(make_client), templates = std::move(templates)](std::stop_token stop) {
        run(stop, make_client, templates);
        finished_ = true;
        finished_.notify_all();
      }) {}

NumberWarmup::~NumberWarmup() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void NumberWarmup::run(const std::stop_token& stop, const ClientMaker& make_client,
                       const std::vector<std::string>& templates) {
  try {
    std::unique_ptr<db::ErpClient> client = make_client();
    if (!client) return;
    throw_if(stop);
    StoppableConnection con(client->connect(), stop);
    db::TransactionGuard only_reads(con);
    for (const std::string& t : templates)
      if (!util::trim(t).empty()) next_fatura_no(*client, con, t);
    completed_ = true;
  } catch (const std::exception&) {
    // Stopped, or nothing remembered: the first command reads the numbers itself.
  }
}

}  // namespace qorvel::invoice

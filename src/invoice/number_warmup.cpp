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

// Whether the client already remembers every template's numbers (kept from
// an earlier start): the first command then follows them in a few reads, and
// the warm-up needs neither a thread nor a connection.
bool all_remembered(const db::ErpClient& client, const std::vector<std::string>& templates) {
  for (const std::string& t : templates) {
    const auto parts = util::trim(t).empty() ? std::nullopt : split_serial(t);
    if (parts && !client.remembers_numbers(parts->prefix)) return false;
  }
  return true;
}

}  // namespace

NumberWarmup::NumberWarmup(const ClientMaker& make_client, std::vector<std::string> templates) {
  std::unique_ptr<db::ErpClient> client;
  try {
    client = make_client();
  } catch (const std::exception&) {
    // No client: the first command reads the numbers itself.
  }
  if (!client || all_remembered(*client, templates)) {
    completed_ = client != nullptr;
    finished_ = true;
    return;
  }
  thread_ = std::jthread([this, client = std::move(client), templates = std::move(templates)](
                             std::stop_token stop) {
    run(stop, *client, templates);
    finished_ = true;
    finished_.notify_all();
  });
}

NumberWarmup::~NumberWarmup() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void NumberWarmup::run(const std::stop_token& stop, db::ErpClient& client, const std::vector<std::string>& templates) {
  try {
    throw_if(stop);
    StoppableConnection con(client.connect(), stop);
    db::TransactionGuard only_reads(con);
    for (const std::string& t : templates)
      if (!util::trim(t).empty()) next_fatura_no(client, con, t);
    completed_ = true;
  } catch (const std::exception&) {
    // Stopped, or nothing remembered: the first command reads the numbers itself.
  }
}

}  // namespace qorvel::invoice

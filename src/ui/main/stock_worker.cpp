#include "ui/main/stock_worker.h"

#include <exception>

namespace qorvel::ui {

namespace {

// The client and its connection, made on the worker and closed there.
struct KeptErp {
  std::unique_ptr<db::ErpClient> client;
  std::unique_ptr<db::Connection> con;

  void drop() noexcept {
    if (con) {
      try {
        con->close();
      } catch (const std::exception&) {
        // A broken connection: nothing to close cleanly.
      }
    }
    con.reset();
    client.reset();
  }
};

}  // namespace

StockWorker::~StockWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.reset();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void StockWorker::check(uint64_t generation, std::vector<parser::BeklemeProduct> products, MakeClient make_client) {
  {
    std::lock_guard lock(mutex_);
    waiting_ = Request{generation, std::move(products), std::move(make_client)};
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_all();
}

void StockWorker::forget() {
  std::lock_guard lock(mutex_);
  forget_ = true;
}

void StockWorker::run() {
  KeptErp erp;
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || waiting_; });
      if (stopping_) break;
      request = std::move(*waiting_);
      waiting_.reset();
      if (forget_) erp.drop();
      forget_ = false;
    }
    Answer answer;
    answer.generation = request.generation;
    // A kept connection that broke since (the server restarted) gets one
    // fresh try before the check counts as failed.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool was_kept = erp.con != nullptr;
      try {
        if (!erp.client) erp.client = request.make_client();
        if (!erp.con) erp.con = erp.client->connect();
        answer.shortages = invoice::check_stok_yeterli(*erp.client, *erp.con, request.products);
        erp.con->rollback();  // no transaction stays open between checks
        answer.error.reset();
        break;
      } catch (const std::exception& e) {
        erp.drop();
        answer.error = e.what();
        if (!was_kept) break;
      }
    }
    deliver_(std::move(answer));
  }
  erp.drop();
}

}  // namespace qorvel::ui

#pragma once
// The stock check of the record in the detail pane, run off the window's
// thread on an ERP connection of its own, kept from one check to the next (an
// engine attachment serves one thread at a time). Only the newest request
// counts: one asked while a check runs replaces any still waiting.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/erp_client.h"
#include "invoice/stok_kontrol.h"
#include "parser/dataset.h"

namespace qorvel::ui {

class StockWorker {
 public:
  using MakeClient = std::function<std::unique_ptr<db::ErpClient>()>;
  struct Answer {
    uint64_t generation = 0;
    std::vector<invoice::StokYetersizlik> shortages;
    std::optional<std::string> error;  // set: the check could not run
  };
  // Called on the worker's thread with each finished check.
  using Deliver = std::function<void(Answer)>;

  explicit StockWorker(Deliver deliver) : deliver_(std::move(deliver)) {}
  // Waits for a check under way (one query at most); drops one still waiting.
  ~StockWorker();
  StockWorker(const StockWorker&) = delete;
  StockWorker& operator=(const StockWorker&) = delete;

  // `make_client` builds the client when none is kept; it runs on the worker.
  void check(uint64_t generation, std::vector<parser::BeklemeProduct> products, MakeClient make_client);
  // The settings changed: the next check builds its client and connection anew.
  void forget();

 private:
  struct Request {
    uint64_t generation = 0;
    std::vector<parser::BeklemeProduct> products;
    MakeClient make_client;
  };
  void run();

  Deliver deliver_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Request> waiting_;
  bool forget_ = false;
  bool stopping_ = false;
  std::thread thread_;  // started with the first check
};

}  // namespace qorvel::ui

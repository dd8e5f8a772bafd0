#pragma once
// The highest invoice numbers of the number templates, read once in the
// background when the program starts: on a store with a long history that
// first read visits every number of a prefix, and the window's commands then
// find it remembered instead of making the first transfer of the day wait.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "db/erp_client.h"

namespace qorvel::invoice {

class NumberWarmup {
 public:
  using ClientMaker = std::function<std::unique_ptr<db::ErpClient>()>;

  // Reads on its own thread and connection; every error is left to the
  // commands, which read again what is not remembered.
  NumberWarmup(ClientMaker make_client, std::vector<std::string> templates);
  // Waits for the read: it only reads, and the engine must not be left in use.
  ~NumberWarmup();
  NumberWarmup(const NumberWarmup&) = delete;
  NumberWarmup& operator=(const NumberWarmup&) = delete;

 private:
  std::thread thread_;
};

}  // namespace qorvel::invoice

#include "invoice/number_warmup.h"

#include <exception>

#include "invoice/evrak.h"
#include "util/text.h"

namespace qorvel::invoice {

NumberWarmup::NumberWarmup(ClientMaker make_client, std::vector<std::string> templates)
    : thread_([make_client = std::move(make_client), templates = std::move(templates)] {
        try {
          std::unique_ptr<db::ErpClient> client = make_client();
          if (!client) return;
          std::unique_ptr<db::Connection> con = client->connect();
          for (const std::string& t : templates)
            if (!util::trim(t).empty()) next_fatura_no(*client, *con, t);
          con->rollback();
          con->close();
        } catch (const std::exception&) {
          // Nothing remembered: the first command reads the numbers itself.
        }
      }) {}

NumberWarmup::~NumberWarmup() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace qorvel::invoice

#pragma once
// Read-only checks of a transfer before anything is written: the pre-flight
// findings shown with each draft, and which records the stock on hand covers.
#include <functional>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "db/connection.h"
#include "db/erp_client.h"
#include "db/rows.h"
#include "transfer/transfer_types.h"

namespace qorvel::transfer {

// Fills each draft's warnings on one ERP connection of `client`; `step` (may be
// empty) is called before each draft. `mark_stock`: every draft also marks the
// lines short of stock for the whole run, as the stock question after the
// preview counts them. Database errors propagate.
void add_preflight_warnings(db::ErpClient& client, const config::AppConfig& cfg, std::vector<InvoiceDraft>& drafts,
                            const std::function<void(const InvoiceDraft&)>& step = {}, bool mark_stock = false);

struct StockSplit {
  std::vector<db::BeklemeRow> covered;
  std::vector<std::string> short_lines;  // "BLKODU {n}: stok yetersiz: …"
};
// The records in order, each taking its products from what is on hand after
// the records before it; one that would take more than is left of a card, or
// has a product without a card, is left out with its line. `as_one`: the
// records make one invoice, so all are covered or none. One stock read for all.
// Database errors propagate.
StockSplit split_by_stock(db::ErpClient& client, db::Connection& con, const std::vector<db::BeklemeRow>& rows,
                          bool as_one);

}  // namespace qorvel::transfer

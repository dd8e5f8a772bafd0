#pragma once
// Read-back of the invoices a run created, against the run's own trails.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/invoice_trail.h"
#include "db/erp_client.h"
#include "invoice/transfer_verify.h"

namespace qorvel::transfer {

// Verifies the trails (or, when the run left none, the invoices by key);
// calls `on_mismatch` when any result is not ok; returns the summary text.
// Errors propagate.
std::string verify_run_invoices(
    db::ErpClient& client, const std::vector<archive::InvoiceTrail>& trails, const std::vector<int64_t>& without_trail,
    const std::function<void(const std::vector<invoice::TransferVerifyResult>&)>& on_mismatch);

}  // namespace qorvel::transfer

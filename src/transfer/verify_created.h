#pragma once
// Read-back of the invoices a run created, against their trails.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/invoice_trail.h"
#include "db/erp_client.h"
#include "invoice/transfer_verify.h"

namespace qorvel::transfer {

// Trails of the given keys: this month's first, then every month in listed
// order until all are found; undone trails and repeats are left out.
std::vector<archive::InvoiceTrail> trails_for(const archive::TrailStore& store,
                                              const std::vector<int64_t>& blftkodlari,
                                              const std::string& this_month);

// Verifies against the trails found (or by key when none is found); calls
// `on_mismatch` when any result is not ok; returns the summary text. Errors
// propagate.
std::string verify_created_invoices(
    db::ErpClient& client, const archive::TrailStore& store, std::vector<int64_t> blftkodlari,
    const std::string& this_month,
    const std::function<void(const std::vector<invoice::TransferVerifyResult>&)>& on_mismatch);

}  // namespace qorvel::transfer

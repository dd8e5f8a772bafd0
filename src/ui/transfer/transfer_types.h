#pragma once
// The transfer layer's station types under the window's names.
#include "transfer/transfer_types.h"

namespace qorvel::ui {

using transfer::ErpBackendChoice;
using transfer::InvoiceDraft;
using transfer::InvoicePreviewResult;
using transfer::InvoiceRunner;
using transfer::PreviewOptions;
using transfer::TransferResult;

}  // namespace qorvel::ui

#pragma once
// The program's own invoice writer: the Wolvox invoice service of a backend.
#include <memory>
#include <ostream>

#include "archive/record_folders.h"
#include "config/app_config.h"
#include "transfer/transfer_types.h"

namespace qorvel::transfer {

// Throws when the service cannot be built for `choice`.
std::unique_ptr<InvoiceRunner> make_wolvox_runner(const config::AppConfig& cfg,
                                                  const ErpBackendChoice& choice,
                                                  const archive::RecordFolders& folders,
                                                  std::ostream* diagnostics);
// The same on an ERP client built by the caller.
std::unique_ptr<InvoiceRunner> make_wolvox_runner(const config::AppConfig& cfg, std::unique_ptr<db::ErpClient> client,
                                                  const archive::RecordFolders& folders, std::ostream* diagnostics);

}  // namespace qorvel::transfer

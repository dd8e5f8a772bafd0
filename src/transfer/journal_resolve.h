#pragma once
// Transfers a run left unfinished (the program died, or the removal failed),
// resolved from the journal and the ERP's answer: an invoice that was
// committed gets its pending records removed (or its record rewritten, for a
// product subset); one that was not leaves nothing behind. One line per record.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "archive/record_folders.h"
#include "db/bekleme.h"
#include "db/erp_client.h"

namespace qorvel::transfer {

struct ResolveEnv {
  db::BeklemeClient* bekleme = nullptr;
  std::function<std::unique_ptr<db::ErpClient>()> erp_client;  // may throw
  archive::RecordFolders folders;
  std::string deleted_by = "sa";
  std::ostream* diagnostics = nullptr;
};

// Never throws; entries another run holds are left alone.
std::vector<std::string> resolve_journal(const ResolveEnv& env);

}  // namespace qorvel::transfer

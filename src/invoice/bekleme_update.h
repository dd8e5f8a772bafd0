#pragma once
// After an invoice for some of a pending record's products was committed, the
// same record is rewritten to hold only the products left, read back and
// checked; the record's first state and every piece are kept on disk.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "archive/record_folders.h"
#include "db/bekleme.h"
#include "db/rows.h"
#include "parser/dataset.h"
#include "util/clock.h"

namespace qorvel::invoice {

// Choosing every product of a record is an ordinary whole-record transfer.
bool selects_every_product(std::size_t selected_count, std::size_t product_count);

// "Firebird" or "SqlServer", as the rewrite's messages name the source.
std::string bekleme_backend_label(const db::BeklemeClient& client);

struct PartialUpdateRequest {
  db::BeklemeRow record;  // as listed when the transfer began
  std::vector<parser::BeklemeProduct> transferred;
  std::vector<parser::BeklemeProduct> detail_products;  // used when the stored list reads empty
  std::string fatura_no;
  int64_t blftkodu = 0;
};

// Archives and deletes a record; true when it is gone afterwards. Must not throw.
using ArchiveAndDelete = std::function<bool(db::BeklemeClient&, int64_t blkodu)>;

// Where the snapshot, the archive copy and the history go, and where
// diagnostics are written.
struct PartialUpdateEnv {
  archive::RecordFolders folders = archive::RecordFolders::standard();
  const util::Clock* clock = nullptr;   // null: the system clock
  std::ostream* diagnostics = nullptr;  // null: standard output
};

struct PartialUpdateResult {
  bool ok = false;
  std::string note;
  std::optional<int64_t> select_blkodu;  // absent: the record was completed and deleted
  // The record as read back after a successful rewrite, and its products.
  std::optional<db::BeklemeRow> updated;
  std::vector<parser::BeklemeProduct> products;

  const char* tone() const { return ok ? "success" : "warning"; }
};

// Throws only on unexpected errors outside the checked steps; the caller
// reports those as "Bekleme güncelleme hatası: {error}".
PartialUpdateResult update_bekleme_after_partial(db::BeklemeClient& client, const PartialUpdateRequest& request,
                                                 const ArchiveAndDelete& archive_and_delete,
                                                 const PartialUpdateEnv& env = {});

}  // namespace qorvel::invoice

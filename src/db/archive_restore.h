#pragma once
// Putting archived pending records back into the pending list.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "archive/silinenler.h"
#include "db/bekleme.h"

namespace qorvel::db {

struct RestoreReport {
  int restored = 0;
  int skipped = 0;                  // key still in the pending list; file kept
  std::vector<std::string> errors;  // "KEY: text", in list order
};

// The key a listed archive file stands for: its listed BLKODU, or the number
// its file name starts with when the listing could not read one (a damaged file).
int64_t listed_key(const archive::ArchivedRecord& record);

// The key of a stored row: its "BLKODU" as a whole number, else `listed`.
int64_t restore_key(const archive::ArchiveRow& row, int64_t listed);

// Restores `records` in order. A record whose key is still present is skipped;
// otherwise its whole stored row is inserted (one statement, one transaction)
// and then its archive file removed. A failure of one record becomes an error
// line and the next record goes on. A row inserted whose file could not be
// removed counts as restored and also gets an error line.
// A key listed in `invoiced` (its sale is on that live invoice) is restored
// with the invoice's number in FATURA_NO, so it counts as invoiced.
RestoreReport restore_archived(BeklemeClient& client, const archive::DeletedArchive& archive,
                               const std::vector<archive::ArchivedRecord>& records,
                               const std::map<int64_t, std::string>& invoiced = {});

// "Geri yüklendi: N", the skipped count when any, then at most five error lines.
std::string restore_message(const RestoreReport& report);

}  // namespace qorvel::db

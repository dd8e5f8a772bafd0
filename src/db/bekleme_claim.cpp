/*
 * Claims pending records for a transfer, either by statements in one open transaction or by plain
 * presence checks. In the first form a flag tells the destructor whether there is still something
 * to roll back.
 */
#include "db/bekleme_claim.h"

#include <exception>

#include "db/bekleme.h"

namespace qorvel::db {

StatementClaim::StatementClaim(std::unique_ptr<Connection> con, ClaimStatements sql)
    : con_(std::move(con)), sql_(std::move(sql)) {
  if (!sql_.setup.empty()) con_->execute(sql_.setup);
}

StatementClaim::~StatementClaim() {
  if (settled_) return;
  try {
    con_->rollback();
  } catch (const std::exception&) {
    // Closing the connection releases the locks as well.
  }
}

bool StatementClaim::lock(int64_t blkodu) {
  // Cleared before the statement runs, so even a failed lock is rolled back at the end.
  settled_ = false;
  try {
    return !con_->execute(sql_.lock, {blkodu}).rows.empty();
  } catch (const std::exception& e) {
    throw BeklemeBusyError(e.what());
  }
}

int64_t StatementClaim::remove(int64_t blkodu) {
  settled_ = false;
  const int64_t n = con_->execute(sql_.remove, {blkodu}).affected;
  return n < 0 ? 0 : n;
}

void StatementClaim::commit() {
  con_->commit();
  settled_ = true;
}

void StatementClaim::rollback() {
  // Set first, so the destructor does not repeat a rollback that threw.
  settled_ = true;
  con_->rollback();
}

bool UnlockedClaim::lock(int64_t blkodu) { return client_.exists_bekleme(blkodu); }

int64_t UnlockedClaim::remove(int64_t blkodu) { return client_.delete_bekleme(blkodu); }

}  // namespace qorvel::db

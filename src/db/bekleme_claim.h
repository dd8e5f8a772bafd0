#pragma once
// Pending records claimed for the length of a transfer: each row is locked by
// the engine in one open transaction (Firebird WITH LOCK, SQL Server UPDLOCK),
// so that no other connection can claim, change or delete it until that
// transaction ends. The removal runs in the same transaction.
#include <cstdint>
#include <memory>
#include <string>

#include "db/connection.h"
#include "util/errors.h"

namespace qorvel::db {

class BeklemeClient;

// Another connection holds the record.
class BeklemeBusyError : public RuntimeError {
 public:
  using RuntimeError::RuntimeError;
};

class BeklemeClaim {
 public:
  // Rolls back what was not committed: the locks are released.
  virtual ~BeklemeClaim() = default;
  // Locks the record; false when it is gone. Throws BeklemeBusyError when
  // another connection holds it (after the engine's lock wait).
  virtual bool lock(int64_t blkodu) = 0;
  // Deletes the record in the claim's transaction; rows deleted.
  virtual int64_t remove(int64_t blkodu) = 0;
  // The claim's open transaction, in which an invoice of the same database
  // may be written to commit together with the removal; null when none.
  virtual Connection* connection() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
};

// Statement texts of a source, each with the record's key as its one parameter.
struct ClaimStatements {
  std::string setup;   // run once when the claim opens (may be empty)
  std::string lock;    // returns the row when present, locking it
  std::string remove;  // deletes the row
};

// Rows locked by statements on one connection.
class StatementClaim final : public BeklemeClaim {
 public:
  StatementClaim(std::unique_ptr<Connection> con, ClaimStatements sql);
  ~StatementClaim() override;
  StatementClaim(const StatementClaim&) = delete;
  StatementClaim& operator=(const StatementClaim&) = delete;

  bool lock(int64_t blkodu) override;
  int64_t remove(int64_t blkodu) override;
  Connection* connection() override { return con_.get(); }
  void commit() override;
  void rollback() override;

 private:
  std::unique_ptr<Connection> con_;
  ClaimStatements sql_;
  bool settled_ = true;
};

// A source that locks nothing: presence is checked, removal is immediate.
class UnlockedClaim final : public BeklemeClaim {
 public:
  explicit UnlockedClaim(BeklemeClient& client) : client_(client) {}
  bool lock(int64_t blkodu) override;
  int64_t remove(int64_t blkodu) override;
  Connection* connection() override { return nullptr; }
  void commit() override {}
  void rollback() override {}

 private:
  BeklemeClient& client_;
};

}  // namespace qorvel::db

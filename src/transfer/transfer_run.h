#pragma once
// The run of a transfer after the preview, and of a delete. Each invoice's
// records are claimed, read again and checked against the ERP before it is
// written (claimed_transfer.h); the trail and the journal come before the
// commit; the removal follows or shares the commit; unfinished transfers are
// resolved from the journal before each run; then the run's own invoices are
// read back. Nothing here shows anything: progress, status, questions and
// findings go through the seams, and each run returns what a window reports.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "archive/invoice_trail.h"
#include "archive/record_folders.h"
#include "db/bekleme.h"
#include "db/erp_client.h"
#include "invoice/transfer_verify.h"
#include "transfer/archive_delete.h"
#include "transfer/claimed_transfer.h"
#include "transfer/run_texts.h"
#include "transfer/transfer_types.h"

namespace qorvel::transfer {

// What a run shows while it works; any member may be empty.
struct RunSeams {
  std::function<void(const std::string& title, int steps)> progress_open;
  std::function<void(int done, const std::string& text)> progress;
  std::function<void()> progress_close;
  std::function<void(const std::string& text)> status;
  // Read-back results that are not all ok; returns when the user is done.
  std::function<void(const std::vector<invoice::TransferVerifyResult>&)> show_verify;
  // Yes to finish a record whose sale the ERP already holds: `uninvoiced`
  // of its products are on no invoice and stay pending (0: it is removed).
  std::function<bool(const db::BeklemeRow&, const std::string& fatura_no, size_t uninvoiced)> offer_finish;
  // One line per record of the unfinished transfers resolved before a run.
  std::function<void(const std::vector<std::string>& lines)> resolved;
  // Asked before each record of a batch: true starts no further record (the
  // one under way has ended); the ones left stay pending, untouched.
  std::function<bool()> stop_requested;
  // What became of each record of a batch or a merged invoice, as soon as it is known.
  std::function<void(const db::BeklemeRow&, const UnitOutcome&)> unit_done;
};

struct RunEnv {
  db::BeklemeClient* bekleme = nullptr;  // the run's pending-list client
  // The invoice writer; may throw when it cannot be built.
  std::function<std::unique_ptr<InvoiceRunner>()> make_runner;
  // The ERP client of the read-back and the journal's resolution; may throw.
  std::function<std::unique_ptr<db::ErpClient>()> erp_client;
  archive::RecordFolders folders = archive::RecordFolders::standard();
  std::string deleted_by = "sa";
  std::ostream* diagnostics = nullptr;  // null: standard output
  // The pending list lives in the ERP's database (one Firebird file): an
  // invoice and the removal of its records commit in one transaction.
  bool shared_transaction = false;
  // How far back the ERP's lines are read for sales already invoiced.
  invoice::SaleWindow sale_window;
  RunSeams seams;
};

struct BatchReport {
  BatchTally tally;
  std::string summary;
};

struct MergedReport {
  bool invoiced = false;
  std::string summary;  // the service's message (or the refusal) when nothing was invoiced
  bool has_errors = false;
};

struct SubsetReport {
  enum class Stage { writer_failed, not_invoiced, invoiced };
  Stage stage = Stage::writer_failed;
  std::string message;
  bool record_ok = false;                // the record was rewritten or completed
  std::optional<int64_t> select_blkodu;  // absent: the record is gone
};

struct DeleteReport {
  int deleted = 0;
  std::vector<std::string> failures;
  std::string summary;
};

class RunProgress;

class TransferRun {
 public:
  explicit TransferRun(RunEnv env);
  ~TransferRun();

  // One invoice per record. Throws only when the writer cannot be built.
  BatchReport batch(const std::vector<db::BeklemeRow>& rows,
                    const std::vector<std::string>& skipped,
                    const std::optional<std::string>& kasa, bool kapali);
  // One invoice for all records. Throws when the writer cannot be built.
  MergedReport merged(const std::vector<db::BeklemeRow>& rows,
                      const std::vector<std::string>& skipped,
                      const std::optional<std::string>& kasa, bool kapali);
  // One invoice for `products` of the record; the rest stays pending.
  SubsetReport products_subset(const db::BeklemeRow& row,
                               const std::vector<parser::BeklemeProduct>& products,
                               const std::vector<parser::BeklemeProduct>& detail_products,
                               const std::optional<std::string>& kasa, bool kapali,
                               const std::string& title);
  // Archives and removes each record; one whose copy fails stays.
  DeleteReport delete_records(const std::vector<db::BeklemeRow>& rows);

  // Finishes or drops what earlier runs left in the journal; the lines go to
  // the `resolved` seam. Never throws.
  void resolve_unfinished();

 private:
  struct Created {
    std::vector<archive::InvoiceTrail> trails;
    std::vector<int64_t> without_trail;
    void add(const TransferResult& r);
  };
  std::ostream& diag() const;
  void status(const std::string& text) const;
  void log(const db::BeklemeRow& row, const TransferResult& result, const std::string& status);
  UnitContext unit_context(InvoiceRunner& runner) const;
  bool stop_asked() const;
  // One record of a batch: its invoice, log line and tally.
  void run_one(ClaimedTransfers& units, const db::BeklemeRow& row, const std::optional<std::string>& kasa,
               bool kapali, BatchTally& tally, Created& created, const RunProgress& progress, int i, int n);
  // The read-back of the run's invoices as a summary text; never throws.
  std::string verify_created(const Created& created);

  RunEnv env_;
  std::unique_ptr<db::ConnectionKeeper::Keeping> keeping_;
};

}  // namespace qorvel::transfer

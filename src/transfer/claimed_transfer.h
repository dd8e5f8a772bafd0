#pragma once
// One invoice's pending records from their claim to their removal: each
// record is locked by the engine and read again; one that is gone, held by
// another connection or changed since the preview stops the invoice; the ERP
// is asked whether the sale is already invoiced; the journal entry and the
// trail are written before the commit; where the pending list shares the
// ERP's database the archive copy and the removal go into the invoice's own
// transaction, elsewhere they follow the commit.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "archive/record_folders.h"
#include "db/bekleme.h"
#include "invoice/invoice_identity.h"
#include "invoice/record_invoices.h"
#include "invoice/sale_invoices.h"
#include "parser/dataset.h"
#include "transfer/journal.h"
#include "transfer/transfer_types.h"

namespace qorvel::transfer {

struct UnitRequest {
  std::vector<db::BeklemeRow> rows;  // as the preview showed them
  std::optional<std::vector<parser::BeklemeProduct>> products;  // some products of rows.front()
  std::vector<parser::BeklemeProduct> detail_products;           // the record's products (subset)
  std::optional<std::string> kasa;
  bool kapali = true;
};

struct UnitOutcome {
  enum class Kind { refused, already_invoiced, failed, invoiced };
  Kind kind = Kind::failed;
  std::vector<std::string> lines;  // per record: why refused, or "zaten faturalı"
  TransferResult result;           // of the invoice service (failed, invoiced)
  int removed = 0;                 // records gone afterwards
  std::vector<std::string> removal_errors;
  // Subset: the record's rewrite (note, ok, the key to select; absent: gone).
  std::string rewrite_note;
  bool rewrite_ok = false;
  std::optional<int64_t> select_blkodu;
};

// What every unit of one run shares.
struct UnitContext {
  db::BeklemeClient* bekleme = nullptr;
  InvoiceRunner* runner = nullptr;
  archive::RecordFolders folders;
  std::string deleted_by = "sa";
  std::ostream* diagnostics = nullptr;
  bool shared_transaction = false;  // the pending list lives in the ERP's database
  // Yes to finish a record whose sale the ERP already holds: removed when
  // every product is invoiced, else rewritten to the products on no invoice.
  std::function<bool(const db::BeklemeRow&, const std::string& fatura_no, size_t uninvoiced)> offer_finish;
  invoice::SaleWindow sale_window;
};

class ClaimedTransfers {
 public:
  // `keys`: every pending key of the run, for one read of the ERP's recent invoices.
  ClaimedTransfers(UnitContext ctx, std::vector<int64_t> keys);
  ~ClaimedTransfers();

  UnitOutcome run(const UnitRequest& request);

 private:
  struct State;
  struct Found {
    const db::BeklemeRow* row;
    std::string fatura_no;
    invoice::RecordInvoicing split;
  };
  // Products of the record that a live invoice holds; absent when none does.
  std::optional<invoice::RecordInvoicing> invoiced_elsewhere(db::Connection* con, const db::BeklemeRow& row);
  void offer_and_finish(State& st, const std::vector<Found>& found, UnitOutcome& out);
  // Finishing a record some of whose products are on no invoice: the record keeps those.
  void keep_uninvoiced(const Found& found, std::string& line, UnitOutcome& out);
  // This installation's trails know its own invoices beyond the ERP window.
  bool on_own_invoice(db::ErpClient& erp, db::Connection& con, int64_t blkodu);
  void read_own_invoices(const std::vector<int64_t>& sale_keys);
  void invoice(State& st, const UnitRequest& request, UnitOutcome& out);
  void finish_after_commit(State& st, const UnitRequest& request, UnitOutcome& out);
  void rewrite_after_subset(State& st, const UnitRequest& request, UnitOutcome& out);
  std::ostream& diag() const;

  UnitContext ctx_;
  std::vector<int64_t> keys_;
  Journal journal_;
  std::unique_ptr<db::Connection> erp_con_;  // the checks' connection (separate databases)
  std::optional<invoice::SaleInvoiceIndex> index_;
  // The run's sales that trails name, by sale; read once per key.
  std::multimap<int64_t, invoice::InvoiceIdentity> own_invoices_;
  std::set<int64_t> own_read_;
};

// The products of `row` whose numbers are listed, in list order.
std::vector<parser::BeklemeProduct> products_numbered(const db::BeklemeRow& row,
                                                     const std::vector<int64_t>& rec_nos);

}  // namespace qorvel::transfer

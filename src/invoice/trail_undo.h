// Undo of written invoices from their trails, and removal of every invoice
// whose number starts with a prefix: the loops and messages behind the
// created-invoices window. A failure of one invoice is collected and the
// loop goes on with the next.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/invoice_trail.h"
#include "config/app_config.h"
#include "config/db_settings.h"
#include "db/bekleme.h"
#include "db/erp_client.h"

namespace qorvel::invoice {

// The ERP client that undo and prefix clean-up delete from: the .fdb of a
// Firebird source, else the SQL Server ERP settings. Without the settings it
// needs: absent, with the box title and text to show.
struct UndoClient {
  std::unique_ptr<db::ErpClient> client;
  std::string error_title;  // "Firebird" / "SQL"
  std::string error;
};
UndoClient undo_erp_client(const config::AppConfig& cfg, const config::DbSettingsFile& dbf);

struct UndoOutcome {
  int done = 0;   // invoices removed from the ERP
  int total = 0;  // invoices tried
  std::vector<std::string> errors;
};

// For each trail in order: proves the key still holds the trail's invoice
// (a stale trail is refused, named with both sales, and marked stale), then
// deletes the invoice's rows by the trail's keys,
// marks the trail undone, and clears the receipt note and invoice number of
// every pending record merged into it (also when the invoice was already
// gone; those failures are ignored). A trail that cannot be marked still
// counts as undone and gets its pending records cleared; the failure is listed.
UndoOutcome undo_trails(db::ErpClient& erp, db::BeklemeClient& bekleme, const archive::TrailStore& store,
                        const std::vector<archive::InvoiceTrail>& trails);

// Deletes each invoice by its key alone; a call that returns counts as deleted.
UndoOutcome delete_invoices(db::ErpClient& erp, const std::vector<db::InvoiceRef>& invoices);

// "{head}{done}/{total}", then "Hatalar:" and the first 8 error lines.
std::string outcome_message(const std::string& head, const UndoOutcome& outcome);

// The prefix trimmed; absent when shorter than two characters.
std::optional<std::string> usable_prefix(const std::string& entered);

}  // namespace qorvel::invoice

#pragma once
// From the records a person or a command picked to the invoices' drafts:
// each record read again, the ones that may be invoiced, the merge check, the
// drafts and the preset cash box. The window and the command line share these.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "db/bekleme.h"
#include "db/rows.h"
#include "parser/dataset.h"
#include "transfer/transfer_types.h"

namespace qorvel::transfer {

// Each record read again from the database, in order; a record that is gone
// adds "BLKODU {n}: kayıt bulunamadı" to `skipped`. `step` (may be empty) is
// called before each read. Database errors propagate.
std::vector<db::BeklemeRow> refresh_records(db::BeklemeClient& client, const std::vector<db::BeklemeRow>& rows,
                                            std::vector<std::string>& skipped,
                                            const std::function<void(const db::BeklemeRow&)>& step = {});

struct CandidateSplit {
  std::vector<db::BeklemeRow> valid;
  std::vector<std::string> skipped;  // "BLKODU {n}: {reason}"
};
// Keeps the order; invoiced records and records whose product list parses to
// nothing are skipped with their reason.
CandidateSplit filter_invoice_candidates(const std::vector<db::BeklemeRow>& rows);

// "Aktarılacak uygun kayıt yok." and the first ten reasons.
std::string no_candidate_text(const std::vector<std::string>& skipped);

// The error of a merge whose records do not share exactly one customer code
// (blank codes ignored); absent when they do.
std::optional<std::string> merge_customer_error(const std::vector<db::BeklemeRow>& valid);

// "{count} bekleme birleşik · {names}" of a merged draft.
std::string merge_note(const std::vector<db::BeklemeRow>& valid);

// The products of all records, in record order.
std::vector<parser::BeklemeProduct> products_of(const std::vector<db::BeklemeRow>& rows);

// One draft per record, or one merged draft; each carries `shortage_keys`.
std::vector<InvoiceDraft> drafts_for(const std::vector<db::BeklemeRow>& valid, bool merge,
                                     const std::set<std::string>& shortage_keys = {});

// Cash box preset for a record's branch.
std::string invoice_default_kasa(const config::InvoiceDefaults& inv, const std::string& sube_kodu);
// Document-number prefix shown in the preview.
std::string evrak_hint(const config::InvoiceDefaults& inv);

}  // namespace qorvel::transfer

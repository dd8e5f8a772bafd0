#pragma once
// Transfer rules that need no widget: which records may be invoiced, the
// merge check, the preview's presets and how a run's summary is shown.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "db/rows.h"
#include "transfer/run_texts.h"
#include "ui/main/app_rules.h"

namespace qorvel::ui {

using transfer::BatchTally;
using transfer::MergedOutcome;
using transfer::batch_summary;
using transfer::blkodu_line;
using transfer::delete_summary;
using transfer::merged_summary;
using transfer::verify_summary_text;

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

// Cash box preset for a record's branch.
std::string invoice_default_kasa(const config::InvoiceDefaults& inv, const std::string& sube_kodu);
// Document-number prefix shown in the preview.
std::string evrak_hint(const config::InvoiceDefaults& inv);

Tone batch_tone(const BatchTally& tally);

// Line breaks shown as " · ", cut for the status bar.
std::string summary_status_line(const std::string& summary);

// A flagged result this long opens the scrolling window instead of a box.
bool needs_result_window(const std::string& message, bool has_errors);

}  // namespace qorvel::ui

#pragma once
// Transfer and delete rules that need no widget: which records may be
// invoiced, the merge check, the preview's presets and the summary texts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "db/rows.h"
#include "ui/main/app_rules.h"

namespace qorvel::ui {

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

// Tallies of a record-by-record run.
struct BatchTally {
  int total = 0;
  int ok = 0;
  int archived = 0;
  std::vector<std::string> skipped;
  std::vector<std::string> errors;
};
std::string batch_summary(const BatchTally& tally, const std::string& verify_text);
Tone batch_tone(const BatchTally& tally);

struct MergedOutcome {
  std::string message;  // the invoice service's message
  int total = 0;
  int archived = 0;
  int skipped = 0;
  std::vector<std::string> errors;
};
std::string merged_summary(const MergedOutcome& out, const std::string& verify_text);

// Line breaks shown as " · ", cut for the status bar.
std::string summary_status_line(const std::string& summary);

// "\n\nWolvox kontrolü:" and at most eight result lines.
std::string verify_summary_text(const std::vector<std::string>& summary_lines);

// "Silinen: {deleted}/{n}" and the first five failures.
std::string delete_summary(int deleted, int total, const std::vector<std::string>& failures);

// "BLKODU {n}: {text}".
std::string blkodu_line(int64_t blkodu, const std::string& text);

// A flagged result this long opens the scrolling window instead of a box.
bool needs_result_window(const std::string& message, bool has_errors);

}  // namespace qorvel::ui

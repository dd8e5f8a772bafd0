#pragma once
// How a run's summary is shown; the transfer layer's candidate rules under the
// window's names.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "db/rows.h"
#include "transfer/candidates.h"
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
using transfer::CandidateSplit;
using transfer::evrak_hint;
using transfer::filter_invoice_candidates;
using transfer::invoice_default_kasa;
using transfer::merge_customer_error;
using transfer::merge_note;
using transfer::no_candidate_text;

Tone batch_tone(const BatchTally& tally);

// Line breaks shown as " · ", cut for the status bar.
std::string summary_status_line(const std::string& summary);

// A flagged result this long opens the scrolling window instead of a box.
bool needs_result_window(const std::string& message, bool has_errors);

}  // namespace qorvel::ui

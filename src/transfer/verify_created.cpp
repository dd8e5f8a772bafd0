/*
 * Reads back the invoices of a finished run and turns the results into one summary text. The
 * callback gets the full results before the text is built, so a window opened there has closed by
 * the time the summary is returned.
 */
#include "transfer/verify_created.h"

#include <algorithm>

#include "transfer/run_texts.h"

namespace qorvel::transfer {

std::string verify_run_invoices(
    db::ErpClient& client, const std::vector<archive::InvoiceTrail>& trails, const std::vector<int64_t>& without_trail,
    const std::function<void(const std::vector<invoice::TransferVerifyResult>&)>& on_mismatch) {
  if (trails.empty() && without_trail.empty()) return {};
  const std::vector<invoice::TransferVerifyResult> results =
      trails.empty() ? invoice::verify_blftkodlari(client, without_trail) : invoice::verify_trails(client, trails);
  // An empty result list counts as all ok, so the callback is not called for it; an empty callback
  // just drops the details.
  const bool all_ok = std::all_of(results.begin(), results.end(), [](const auto& r) { return r.ok; });
  if (!all_ok && on_mismatch) on_mismatch(results);
  std::vector<std::string> lines;
  for (const auto& r : results) lines.push_back(r.summary_line());
  return verify_summary_text(lines);
}

}  // namespace qorvel::transfer

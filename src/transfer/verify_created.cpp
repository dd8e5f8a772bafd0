#include "transfer/verify_created.h"

#include <algorithm>
#include <set>

#include "transfer/run_texts.h"

namespace qorvel::transfer {

std::vector<archive::InvoiceTrail> trails_for(const archive::TrailStore& store,
                                              const std::vector<int64_t>& blftkodlari,
                                              const std::string& this_month) {
  std::set<int64_t> wanted(blftkodlari.begin(), blftkodlari.end());
  std::vector<archive::InvoiceTrail> found;
  auto take = [&](const std::vector<archive::InvoiceTrail>& trails) {
    for (const auto& t : trails) {
      if (t.undone || wanted.erase(t.blftkodu) == 0) continue;
      found.push_back(t);
    }
  };
  take(store.list_trails(this_month));
  if (!wanted.empty()) take(store.list_trails());
  return found;
}

std::string verify_created_invoices(
    db::ErpClient& client, const archive::TrailStore& store, std::vector<int64_t> blftkodlari,
    const std::string& this_month,
    const std::function<void(const std::vector<invoice::TransferVerifyResult>&)>& on_mismatch) {
  std::erase_if(blftkodlari, [](int64_t k) { return k <= 0; });
  if (blftkodlari.empty()) return {};
  const auto trails = trails_for(store, blftkodlari, this_month);
  const std::vector<invoice::TransferVerifyResult> results =
      trails.empty() ? invoice::verify_blftkodlari(client, blftkodlari) : invoice::verify_trails(client, trails);
  const bool all_ok = std::all_of(results.begin(), results.end(), [](const auto& r) { return r.ok; });
  if (!all_ok && on_mismatch) on_mismatch(results);
  std::vector<std::string> lines;
  for (const auto& r : results) lines.push_back(r.summary_line());
  return verify_summary_text(lines);
}

}  // namespace qorvel::transfer

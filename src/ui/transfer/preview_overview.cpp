/*
 * Reduces each invoice draft to one table row and adds up the figures for the whole set. Each
 * draft's total comes from draft_totals, the same calculation its own page uses, and the counts
 * are read back from the finished row, so rows and summary agree.
 */
#include "ui/transfer/preview_overview.h"

#include "invoice/preflight.h"
#include "ui/transfer/preview_page.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

OverviewRow row_of(const InvoiceDraft& d, int position, double genel) {
  OverviewRow r;
  r.position = position;
  r.blkodu = std::to_string(d.row.blkodu);
  r.cari = util::utf8_left(util::trim(d.row.carikodu + "  " + util::trim(d.row.unvani)), 40);
  r.satir = std::to_string(d.products.size());
  r.genel = util::format_money(genel);
  int warnings = 0;
  for (const auto& w : d.warnings) {
    if (invoice::is_refusal(w)) {
      // The flag is set only after this test, so the first refusal's reason stays when more
      // follow; substr drops the leading mark.
      if (!r.refused) r.durum = "Aktarılamaz: " + w.substr(invoice::kRefusalMark.size());
      r.refused = true;
    } else {
      ++warnings;
    }
  }
  // Set for refused drafts too: one refusal and two warnings show the refusal in durum, yet the
  // draft counts in both with_warnings and refused.
  r.warned = warnings > 0;
  if (!r.refused) r.durum = warnings > 0 ? std::to_string(warnings) + " uyarı" : "Hazır";
  return r;
}

}  // namespace

PreviewOverview preview_overview(const std::vector<InvoiceDraft>& drafts) {
  PreviewOverview o;
  o.count = static_cast<int>(drafts.size());
  double sum = 0.0;
  for (size_t i = 0; i < drafts.size(); ++i) {
    const double genel = draft_totals(drafts[i]).genel;
    sum += genel;
    o.rows.push_back(row_of(drafts[i], static_cast<int>(i) + 1, genel));
    o.with_warnings += o.rows.back().warned ? 1 : 0;
    o.refused += o.rows.back().refused ? 1 : 0;
  }
  // Rounded once after adding, so floating-point residue does not reach the headline.
  o.genel = util::round_to(sum, 2);
  return o;
}

std::string PreviewOverview::headline() const {
  return std::to_string(count) + " fatura · Genel toplam " + util::format_money(genel) + " ₺";
}

std::string PreviewOverview::findings() const {
  std::vector<std::string> parts;
  if (with_warnings > 0) parts.push_back(std::to_string(with_warnings) + " taslakta uyarı");
  if (refused > 0) parts.push_back(std::to_string(refused) + " taslak aktarılamaz");
  return parts.empty() ? "Uyarı yok" : util::join(parts, " · ");
}

}  // namespace qorvel::ui

/*
 * Turns archived records and invoice trails into the text of the list. sale_invoices indexes the
 * trails by sale key, and silinenler_cells looks each record up there to fill in its invoice
 * number and state.
 */
#include "ui/dialogs/silinenler/silinenler_rows.h"

#include <cmath>

#include "db/archive_restore.h"
#include "util/time_text.h"
#include "util/numbers.h"

namespace qorvel::ui {

std::map<int64_t, SaleInvoice> sale_invoices(const std::vector<archive::InvoiceTrail>& trails) {
  std::map<int64_t, SaleInvoice> out;
  for (const auto& t : trails) {
    for (int64_t k : t.all_bekleme_blkodlari()) {
      auto [at, fresh] = out.try_emplace(k, SaleInvoice{t.fatura_no, t.undone});
      // The first trail of a sale stays unless it was undone and a later one is live: undone A1
      // followed by live A2 gives A2, and the reverse order gives A2 as well.
      if (!fresh && at->second.undone && !t.undone) at->second = {t.fatura_no, false};
    }
  }
  return out;
}

QStringList silinenler_cells(const archive::ArchivedRecord& r, const std::map<int64_t, SaleInvoice>& invoices) {
  const auto qs = [](const std::string& s) { return QString::fromStdString(s); };
  const QString toplam =
      std::isfinite(r.toplam) ? qs(util::format_money(r.toplam)) : QStringLiteral("—");
  const int64_t key = db::listed_key(r);
  const auto invoice = invoices.find(key);
  std::string fatura_no = r.fatura_no;
  QString state = QStringLiteral("Silindi");
  if (invoice != invoices.end()) {
    // The record's own number takes precedence over the trail's.
    if (fatura_no.empty()) fatura_no = invoice->second.fatura_no;
    state = invoice->second.undone ? QStringLiteral("Fatura geri alındı") : QStringLiteral("Aktarıldı");
  }
  return {QString::number(key), qs(r.carikodu), qs(r.unvani), qs(fatura_no), toplam,
          qs(util::display_timestamp(r.deleted_at)), state};
}

}  // namespace qorvel::ui

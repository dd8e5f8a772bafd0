// The pre-flight check of a transfer's drafts, before the preview opens.
#include <exception>

#include "invoice/preflight.h"
#include "transfer/draft_checks.h"
#include "ui/main/app.h"
#include "ui/main/app_rules.h"
#include "ui/transfer/prepare_progress.h"
#include "ui/transfer/transfer_controller.h"

namespace qorvel::ui {

void TransferController::add_preflight_warnings(std::vector<InvoiceDraft>& drafts,
                                                PrepareProgress& progress) {
  if (drafts.empty()) return;
  // The draft's own values need no ERP: they are shown even when the rest is
  // skipped. The check finds them itself, so they are found once.
  auto own_values_only = [&drafts] {
    for (auto& d : drafts) d.warnings = invoice::value_warnings(d.products, d.row.genel_blob);
  };
  if (!deps_.preflight) return own_values_only();
  try {
    const bool mark_stock = app_.dbf().invoice && app_.dbf().invoice->stok_kontrol;
    transfer::add_preflight_warnings(
        *_erp_client_or_raise(), app_.cfg(), drafts,
        [&progress](const InvoiceDraft& d) { progress.step(QStringLiteral("Kontrol: BLKODU %1…").arg(d.row.blkodu)); },
        mark_stock);
  } catch (const std::exception& e) {
    own_values_only();
    app_._set_status(QString::fromStdString(status_text_cut(std::string("Ön kontrol atlandı: ") + e.what())),
                     Tone::warning);
  }
}

}  // namespace qorvel::ui

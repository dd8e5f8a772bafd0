// The pre-flight check of a transfer's drafts, before the preview opens.
#include <exception>
#include <set>

#include "invoice/preflight.h"
#include "invoice/stok_kontrol.h"
#include "ui/main/app.h"
#include "ui/main/app_rules.h"
#include "ui/transfer/prepare_progress.h"
#include "ui/transfer/transfer_controller.h"

namespace qorvel::ui {

namespace {

// With the stock check on, every draft marks the lines short of stock for
// the whole run, as the stock question after the preview asks it.
void mark_shortages(std::vector<InvoiceDraft>& drafts, const config::DbSettingsFile& dbf, db::ErpClient& client,
                    db::Connection& con) {
  if (!dbf.invoice || !dbf.invoice->stok_kontrol) return;
  std::vector<parser::BeklemeProduct> all;
  for (const auto& d : drafts) all.insert(all.end(), d.products.begin(), d.products.end());
  const std::set<std::string> keys = invoice::shortage_match_keys(invoice::check_stok_yeterli(client, con, all));
  for (auto& d : drafts) d.shortage_keys = keys;
}

}  // namespace

void TransferController::add_preflight_warnings(std::vector<InvoiceDraft>& drafts,
                                                PrepareProgress& progress) {
  if (!deps_.preflight || drafts.empty()) return;
  try {
    auto client = _erp_client_or_raise();
    auto con = client->connect();
    invoice::Preflight check(*client, *con, app_.cfg());
    for (auto& d : drafts) {
      progress.step(QStringLiteral("Kontrol: BLKODU %1…").arg(d.row.blkodu));
      invoice::PreflightDraft p;
      p.records = {&d.row};
      p.products = &d.products;
      p.full_transfer = d.full_transfer;
      p.record_total = d.records_toplam;
      d.warnings = check.warnings(p);
    }
    mark_shortages(drafts, app_.dbf(), *client, *con);
    con->close();
  } catch (const std::exception& e) {
    for (auto& d : drafts) d.warnings.clear();
    app_._set_status(QString::fromStdString(status_text_cut(std::string("Ön kontrol atlandı: ") + e.what())),
                     Tone::warning);
  }
}

}  // namespace qorvel::ui

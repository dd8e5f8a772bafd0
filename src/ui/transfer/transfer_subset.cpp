// Invoicing some of one record's products: one invoice for the chosen ones,
// then the record is rewritten to keep the rest (or archived and deleted).
#include <QTimer>
#include <algorithm>
#include <exception>

#include "invoice/bekleme_update.h"
#include "transfer/transfer_run.h"
#include "ui/main/app.h"
#include "ui/main/detail_controller.h"
#include "ui/main/pending_rows.h"
#include "ui/prompt/prompter.h"
#include "ui/transfer/prepare_progress.h"
#include "ui/transfer/transfer_controller.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Answers a copy of the one selected record, or nothing once a warning has told the user why. The
// selection is judged first, then the record, then its products, so each later test can rely on
// exactly one row. The product test asks the detail pane rather than the row, because the ticks
// and the product list live there.
std::optional<db::BeklemeRow> TransferController::single_bekleme_for_products() {
  const auto rows = app_._selected_rows();
  if (rows.size() != 1) {
    app_.prompter().warning(&app_, "Seçim",
                            "Ürün aktarımı için listeden tam olarak bir bekleme kaydı seçin.");
    return std::nullopt;
  }
  const db::BeklemeRow& row = rows.front();
  const std::string id = std::to_string(row.blkodu);
  if (is_invoiced(row)) {
    app_.prompter().warning(&app_, "Seçim", qs("BLKODU " + id + " zaten aktarılmış."));
    return std::nullopt;
  }
  if (app_.detail_controller().products().empty()) {
    app_.prompter().warning(&app_, "Seçim", qs("BLKODU " + id + " kaydında aktarılacak ürün yok."));
    return std::nullopt;
  }
  return row;
}

// Each check returns before the next step, and the invoice run is only scheduled after the preview
// is confirmed, so a cancel up to then starts no run.
void TransferController::_create_invoice_selected_products() {
  if (!_invoice_precheck()) return;
  auto row = single_bekleme_for_products();
  if (!row) return;
  DetailController& detail = app_.detail_controller();
  const auto products = detail.selected_products();
  if (products.empty()) {
    app_.prompter().warning(&app_, "Ürün seçimi",
                            "Aktarılacak ürünleri listedeki kutucuklardan (☑) seçin.");
    return;
  }
  const size_t all = detail.products().size();
  // With every product chosen nothing would remain on the record, so the ordinary transfer takes
  // over, unmerged, and the subset path below is left to real subsets.
  if (invoice::selects_every_product(products.size(), all)) {
    _start_invoice_transfer({*row}, false);
    return;
  }
  // The detail pane holds the record as read again; that is the one invoiced.
  const db::BeklemeRow record = detail.row().value_or(*row);
  InvoicePreviewResult preview;
  try {
    app_._set_status("Fatura taslağı açılıyor…");
    InvoiceDraft d;
    d.row = record;
    d.products = products;
    // Five products with two chosen leave 3. The sizes are unsigned, so the comparison keeps the
    // subtraction from wrapping to a huge number.
    d.remaining_count = static_cast<int>(all > products.size() ? all - products.size() : 0);
    d.full_transfer = false;
    d.shortage_keys = deps_.shortage_keys ? deps_.shortage_keys() : std::set<std::string>{};
    std::vector<InvoiceDraft> drafts{d};
    PrepareProgress none(app_.theme(), &app_, 0);
    add_preflight_warnings(drafts, none);
    preview = _preview_wolvox_invoices(drafts);
  } catch (const std::exception& e) {
    fail_box("Fatura taslağı açılamadı:", e.what());
    return;
  }
  if (!preview.confirmed) return;
  // The run starts from the event loop after the delay, when this function has returned; the
  // lambda therefore holds its own copies of the record, products and preview. With the controller
  // as context object, Qt drops the call if the controller is destroyed first.
  QTimer::singleShot(deps_.run_delay_ms, this, [this, record, products, preview] {
    // Declared before the run so that the command's pending-list client is closed on every way out
    // of it.
    CommandEnd end(*this);
    _finish_product_subset(record, products, preview);
  });
}

// Called from a timer, so no caller is left to catch: exceptions stop here, because they must not
// pass through Qt's event loop. A declined stock warning ends the command without a run.
void TransferController::_finish_product_subset(const db::BeklemeRow& row,
                                                const std::vector<parser::BeklemeProduct>& products,
                                                const InvoicePreviewResult& preview) {
  try {
    if (!_confirm_stok_yine_de(products, {row})) return;
    // The cash box goes along only for a closed invoice; otherwise it stays absent even if the
    // preview carries a name.
    std::optional<std::string> kasa;
    if (preview.kapali) kasa = preview.kasa_adi;
    _run_invoice_products_subset(row, products, kasa, preview.kapali,
                                 QStringLiteral("Seçili ürün aktarımı"));
  } catch (const std::exception& e) {
    app_._refresh_list(row.blkodu);
    fail_box("Aktarım başlatılamadı:", e.what());
  }
}

// Returns quietly without clients, as run_clients has already told the user. The report then takes
// one of three ways: the writer failed, no invoice came about, or the invoice exists and only the
// record's rewrite may have gone wrong.
void TransferController::_run_invoice_products_subset(
    const db::BeklemeRow& row, const std::vector<parser::BeklemeProduct>& products,
    const std::optional<std::string>& kasa, bool kapali, const QString& title) {
  auto clients = run_clients();
  if (!clients) return;
  transfer::TransferRun run(run_env(*clients->bekleme, clients->backend));
  using Stage = transfer::SubsetReport::Stage;
  const transfer::SubsetReport report =
      run.products_subset(row, products, app_.detail_controller().products(), kasa, kapali,
                          title.toStdString());
  // A refused or failed run may have met a record that changed meanwhile: the
  // list and the detail pane show it as it now stands, not as it was chosen.
  if (report.stage == Stage::writer_failed) {
    app_.prompter().error(&app_, title, "Fatura oluşturma hatası:\n" + qs(report.message));
    app_._refresh_list(row.blkodu);
    app_._set_status(qs(status_text_cut(report.message)), Tone::error);
    return;
  }
  // Set only past the writer's failure, so after such a failure last_summary() still gives the
  // text of an earlier run.
  last_summary_ = report.message;
  if (report.stage == Stage::not_invoiced) {
    _show_transfer_result(title, qs(report.message), true);
    app_._refresh_list(row.blkodu);
    app_._set_status(qs(status_text_cut(report.message)), Tone::error);
    return;
  }
  // The invoice is written at this point. A record that could not be brought in line with it makes
  // the result a warning and flags the summary as having errors, but not a failed transfer.
  app_._set_status(qs(summary_status_line(report.message)),
                   report.record_ok ? Tone::success : Tone::warning);
  _show_transfer_result(title, qs(report.message), !report.record_ok);
  app_._refresh_list(report.select_blkodu);
  // With no record to select, the pane is given the partial transfers of the record the run began
  // with.
  if (!report.select_blkodu) app_.detail_controller().fill_partial_transfers(row.blkodu);
}

}  // namespace qorvel::ui

// Invoicing some of one record's products: one invoice for the chosen ones,
// then the record is rewritten to keep the rest (or archived and deleted).
#include <QTimer>
#include <algorithm>
#include <exception>

#include "invoice/bekleme_update.h"
#include "ui/main/app.h"
#include "ui/main/detail_controller.h"
#include "ui/main/pending_rows.h"
#include "ui/transfer/progress_dialog.h"
#include "ui/prompt/prompter.h"
#include "ui/transfer/transfer_controller.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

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
    d.remaining_count = static_cast<int>(all > products.size() ? all - products.size() : 0);
    d.full_transfer = false;
    d.shortage_keys = deps_.shortage_keys ? deps_.shortage_keys() : std::set<std::string>{};
    preview = _preview_wolvox_invoices({d});
  } catch (const std::exception& e) {
    fail_box("Fatura taslağı açılamadı:", e.what());
    return;
  }
  if (!preview.confirmed) return;
  QTimer::singleShot(deps_.run_delay_ms, this, [this, record, products, preview] {
    _finish_product_subset(record, products, preview);
  });
}

void TransferController::_finish_product_subset(const db::BeklemeRow& row,
                                                const std::vector<parser::BeklemeProduct>& products,
                                                const InvoicePreviewResult& preview) {
  try {
    if (!_confirm_stok_yine_de(products, row)) return;
    std::optional<std::string> kasa;
    if (preview.kapali) kasa = preview.kasa_adi;
    _run_invoice_products_subset(row, products, kasa, preview.kapali,
                                 QStringLiteral("Seçili ürün aktarımı"));
  } catch (const std::exception& e) {
    fail_box("Aktarım başlatılamadı:", e.what());
  }
}

void TransferController::_run_invoice_products_subset(
    const db::BeklemeRow& row, const std::vector<parser::BeklemeProduct>& products,
    const std::optional<std::string>& kasa, bool kapali, const QString& title) {
  auto clients = run_clients();
  if (!clients) return;

  auto* progress = new ProgressDialog(app_.theme(), &app_, title, 2);
  TransferResult res;
  try {
    progress->update(0, qs(std::to_string(products.size()) + " ürün → fatura…"));
    auto runner = deps_.invoice_runner(app_.cfg(), clients->backend);
    res = runner->create_from_products(row, kasa, kapali, products);
    progress->update(1, res.success ? QStringLiteral("Kalan satırlar hesaplanıyor…")
                                    : QStringLiteral("Fatura hatası"));
  } catch (const std::exception& e) {
    progress->close_run();
    app_.prompter().error(&app_, title, "Fatura oluşturma hatası:\n" + qs(e.what()));
    app_._set_status(qs(status_text_cut(e.what())), Tone::error);
    return;
  }
  if (!res.success) {
    progress->close_run();
    _log_transfer(row, res, "failed");
    last_summary_ = res.message;
    _show_transfer_result(title, qs(res.message), true);
    app_._set_status(qs(status_text_cut(res.message)), Tone::error);
    return;
  }
  _log_transfer(row, res, "ok");
  const int64_t blftkodu = res.fatura_blkodu.value_or(0);

  invoice::PartialUpdateResult upd;
  try {
    invoice::PartialUpdateRequest req;
    req.record = row;
    req.transferred = products;
    req.detail_products = app_.detail_controller().products();
    req.fatura_no = res.fatura_no;
    req.blftkodu = blftkodu;
    invoice::PartialUpdateEnv env;
    env.folders = deps_.folders;
    env.diagnostics = deps_.diagnostics;
    upd = invoice::update_bekleme_after_partial(
        *clients->bekleme, req,
        [this](db::BeklemeClient& c, int64_t k) { return _archive_and_delete(c, k).gone; }, env);
  } catch (const std::exception& e) {
    upd = {};
    upd.note = std::string("Bekleme güncelleme hatası: ") + e.what();
    upd.select_blkodu = row.blkodu;
  }
  progress->update(2, qs(util::utf8_left(upd.note.empty() ? "Bekleme yenilendi" : upd.note, 80)));
  progress->close_run();

  std::string message = res.message + "\n" + upd.note;
  if (blftkodu != 0) message += _verify_created_invoices({blftkodu});
  last_summary_ = message;
  app_._set_status(qs(summary_status_line(message)), upd.ok ? Tone::success : Tone::warning);
  _show_transfer_result(title, qs(message), !upd.ok);
  app_._refresh_list(upd.select_blkodu);
  if (!upd.select_blkodu) app_.detail_controller().fill_partial_transfers(row.blkodu);
}

}  // namespace qorvel::ui

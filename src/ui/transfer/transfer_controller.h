#pragma once
// The transfer and delete workflows of the main window: from the selected
// pending records through the preview, the stock warning and the invoice
// runs to the log, the archive-and-delete step, the read-back check and the
// summary. Every box goes through the window's prompter; the preview, the
// stock warning, the invoice writer and the ERP client are injectable.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "archive/record_folders.h"
#include "db/bekleme.h"
#include "db/erp_client.h"
#include "invoice/transfer_verify.h"
#include "transfer/transfer_run.h"
#include "ui/transfer/transfer_rules.h"
#include "ui/transfer/transfer_types.h"

class QWidget;

namespace qorvel::invoice {
class NumberWarmup;
}

namespace qorvel::ui {

class PrepareProgress;

class QorvelApp;

// Names and default of the ERP's cash boxes, delivered on the UI thread.
using KasaSink = std::function<void(std::vector<std::string>, std::optional<std::string>)>;

struct TransferDeps {
  // Invoice writer of the chosen backend; throws when it cannot be built.
  std::function<std::unique_ptr<InvoiceRunner>(const config::AppConfig&, const ErpBackendChoice&)>
      invoice_runner;
  // ERP client of the active source (stock query, cash boxes, read-back).
  std::function<std::unique_ptr<db::ErpClient>(const config::AppConfig&,
                                               const config::DbSettingsFile&)>
      erp_client;
  // The preview; `start_kasa_worker` starts the cash-box lookup feeding it.
  std::function<InvoicePreviewResult(QWidget* parent, const std::vector<InvoiceDraft>&,
                                     const PreviewOptions&,
                                     const std::function<void(KasaSink)>& start_kasa_worker)>
      preview;
  // True to go on despite shortages of `products`, which come from `records`;
  // absent: no stock check here.
  std::function<bool(const std::vector<parser::BeklemeProduct>& products,
                     const std::vector<db::BeklemeRow>& records)>
      confirm_stock;
  // The pre-flight check of the drafts before the preview (off: no warnings).
  bool preflight = true;
  // Read the templates' highest invoice numbers in the background at start
  // (the program's own window; a Firebird store only).
  bool warm_numbers = false;
  // Shortage keys of the record in the detail pane; every draft carries a copy.
  std::function<std::set<std::string>()> shortage_keys;
  // Shows verification results that are not all ok; waits until closed.
  std::function<void(QWidget*, const std::vector<invoice::TransferVerifyResult>&)> show_verify;
  archive::RecordFolders folders = archive::RecordFolders::standard();
  std::ostream* diagnostics = nullptr;  // null: standard output
  int run_delay_ms = 80;

  void fill_defaults();
};

class TransferController : public QObject {
  Q_OBJECT

 public:
  explicit TransferController(QorvelApp& app, TransferDeps deps = {});
  ~TransferController() override;

  // --- commands ---
  void _create_invoice();
  void _create_invoice_bulk();
  void _create_invoice_single();
  void _create_invoice_selected_products();
  void _delete_selected();

  // --- stations ---
  bool _invoice_precheck();
  void _start_invoice_transfer(std::vector<db::BeklemeRow> rows, bool merge_single_invoice);
  InvoicePreviewResult _preview_wolvox_invoices(const std::vector<InvoiceDraft>& drafts);
  std::pair<std::vector<std::string>, std::string> _kasa_options(const db::BeklemeRow& sample);
  void _finish_invoice_transfer(const std::vector<db::BeklemeRow>& rows,
                                const std::vector<std::string>& skipped, bool merge,
                                const InvoicePreviewResult& preview);
  bool _confirm_stok_yine_de(const std::vector<parser::BeklemeProduct>& products,
                             const std::vector<db::BeklemeRow>& records);
  std::optional<ErpBackendChoice> _require_erp_backend();
  std::unique_ptr<db::ErpClient> _erp_client_or_raise();
  // Makes the ERP client of the active source, sharing the window's memory.
  std::function<std::unique_ptr<db::ErpClient>()> erp_client_maker() const;
  // The background read of the number templates; null before it starts or
  // when the window reads none.
  const invoice::NumberWarmup* number_warmup() const { return number_warmup_.get(); }
  void _run_invoice_batch(const std::vector<db::BeklemeRow>& rows,
                          const std::vector<std::string>& skipped,
                          const std::optional<std::string>& kasa, bool kapali);
  void _run_invoice_merged(const std::vector<db::BeklemeRow>& rows,
                           const std::vector<std::string>& skipped,
                           const std::optional<std::string>& kasa, bool kapali);
  void _finish_product_subset(const db::BeklemeRow& row,
                              const std::vector<parser::BeklemeProduct>& products,
                              const InvoicePreviewResult& preview);
  void _run_invoice_products_subset(const db::BeklemeRow& row,
                                    const std::vector<parser::BeklemeProduct>& products,
                                    const std::optional<std::string>& kasa, bool kapali,
                                    const QString& title = QStringLiteral("Ürün aktarımı"));
  void _show_transfer_result(const QString& title, const QString& message, bool has_errors);

  // Text of the last run's summary (also shown to the user).
  const std::string& last_summary() const { return last_summary_; }
  // The scrolling result window of a long error summary, while open.
  QWidget* result_window() const { return result_window_; }

 private:
  std::ostream& diag() const;
  // Lets the client start from what earlier commands' clients read.
  void share_memory(db::ErpClient* client);
  // Starts the background read of the number templates' highest numbers.
  void warm_numbers();
  db::BeklemeClient* bekleme_client_or_box(const QString& title, const QString& prefix);
  // One pending-list client and connection per command (re-reads, claims,
  // archive, removal), closed when the command ends.
  db::BeklemeClient& command_client();
  void end_command();
  // Ends the command when it goes out of scope, unless kept for a later step.
  class CommandEnd {
   public:
    explicit CommandEnd(TransferController& c) : c_(&c) {}
    ~CommandEnd() {
      if (c_) c_->end_command();
    }
    void keep() { c_ = nullptr; }

   private:
    TransferController* c_;
  };
  // Unfinished transfers of an earlier session, resolved once the window is up.
  void resolve_at_start();
  void show_resolved(const std::vector<std::string>& lines);
  // A run's pending-list client and ERP backend from freshly read settings;
  // absent, the user told why, when either is missing.
  struct RunClients {
    db::BeklemeClient* bekleme = nullptr;
    ErpBackendChoice backend;
  };
  std::optional<RunClients> run_clients();
  // The core run's collaborators and seams: progress window, status bar,
  // read-back window.
  transfer::RunEnv run_env(db::BeklemeClient& bekleme, const ErpBackendChoice& backend);
  std::vector<db::BeklemeRow> refreshed(const std::vector<db::BeklemeRow>& rows,
                                        std::vector<std::string>& skipped,
                                        PrepareProgress& progress);
  // Fills the drafts' warnings from one ERP connection; a failure only says so
  // in the status bar.
  void add_preflight_warnings(std::vector<InvoiceDraft>& drafts, PrepareProgress& progress);
  std::optional<db::BeklemeRow> single_bekleme_for_products();
  std::vector<InvoiceDraft> drafts_for(const std::vector<db::BeklemeRow>& valid, bool merge) const;
  void kasa_worker(const std::string& sube_kodu, KasaSink sink);
  void fail_box(const QString& lead, const std::string& error);

  QorvelApp& app_;
  TransferDeps deps_;
  struct Command {
    std::unique_ptr<db::BeklemeClient> client;
    std::unique_ptr<db::ConnectionKeeper::Keeping> keeping;
  } command_;
  std::string last_summary_;
  QWidget* result_window_ = nullptr;
  // Numbers and invoice lines read by earlier commands of this window.
  std::shared_ptr<db::ErpMemory> erp_memory_;  // every ERP client of the window shares it
  std::unique_ptr<invoice::NumberWarmup> number_warmup_;  // after the memory it fills
};

}  // namespace qorvel::ui

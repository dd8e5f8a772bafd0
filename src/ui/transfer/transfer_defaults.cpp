// The program's own transfer collaborators. The preview
// window needs the main window and is set by the controller.
#include "invoice/wolvox.h"
#include "ui/transfer/erp_choice.h"
#include "ui/transfer/transfer_controller.h"

namespace qorvel::ui {

namespace {

TransferResult result_of(const invoice::InvoiceResult& r) {
  return {r.success, r.message, r.fatura_no, r.fatura_blkodu};
}

class WolvoxRunner final : public InvoiceRunner {
 public:
  WolvoxRunner(const config::AppConfig& cfg, const ErpBackendChoice& choice,
               const archive::RecordFolders& folders, std::ostream* diag)
      : service_(cfg, choice.sql_settings, choice.firebird_settings, choice.erp_backend,
                 invoice::default_erp_client_makers(),
                 invoice::InvoiceServiceEnv{folders, nullptr, diag}) {}

  TransferResult create_from_bekleme(const db::BeklemeRow& row,
                                     const std::optional<std::string>& kasa_adi,
                                     bool kapali) override {
    return result_of(service_.create_from_bekleme(row, kasa_adi, kapali));
  }
  TransferResult create_from_beklemeler(const std::vector<db::BeklemeRow>& rows,
                                        const std::optional<std::string>& kasa_adi,
                                        bool kapali) override {
    return result_of(service_.create_from_beklemeler(rows, kasa_adi, kapali));
  }
  TransferResult create_from_products(const db::BeklemeRow& row,
                                      const std::optional<std::string>& kasa_adi, bool kapali,
                                      const std::vector<parser::BeklemeProduct>& products) override {
    return result_of(service_.create_from_bekleme(row, kasa_adi, kapali, products));
  }

 private:
  invoice::WolvoxInvoiceService service_;
};

}  // namespace

void TransferDeps::fill_defaults() {
  if (!erp_client) erp_client = erp_client_or_raise;
  if (!invoice_runner) {
    invoice_runner = [folders = folders, diag = diagnostics](const config::AppConfig& cfg,
                                                             const ErpBackendChoice& choice) {
      return std::unique_ptr<InvoiceRunner>(new WolvoxRunner(cfg, choice, folders, diag));
    };
  }
}

}  // namespace qorvel::ui

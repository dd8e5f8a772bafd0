/*
 * Fits the Wolvox invoice service to the InvoiceRunner interface that the transfer run works with.
 * The two factories at the end differ only in where the ERP client comes from: built by the
 * service from the backend choice, or handed over ready by the caller. Each writing call goes
 * straight to the service, and its result is translated by result_of.
 */
#include "transfer/wolvox_runner.h"

#include "invoice/wolvox.h"

namespace qorvel::transfer {

namespace {

// Fills TransferResult by position, so the order here must follow the order of its members.
// message and fatura_no are both text: swapping them would still compile and show one in place of
// the other.
TransferResult result_of(const invoice::InvoiceResult& r) {
  return {r.success, r.message, r.fatura_no, r.fatura_blkodu, r.trail};
}

class WolvoxRunner final : public InvoiceRunner {
 public:
  // The client is moved in, so the service owns it from here on and the caller's pointer is empty.
  WolvoxRunner(const config::AppConfig& cfg, std::unique_ptr<db::ErpClient> client,
               const archive::RecordFolders& folders, std::ostream* diag)
      : service_(cfg, std::move(client), invoice::InvoiceServiceEnv{folders, nullptr, diag}) {}
  // Both settings are passed on although a choice holds just one of them; erp_backend tells the
  // service which backend is meant.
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
    // The same service call as for a whole record, with the product list as an extra argument that
    // replaces the record's own.
    return result_of(service_.create_from_bekleme(row, kasa_adi, kapali, products));
  }
  // Overrides the empty default, so the caller's steps reach the service and can run inside the
  // invoice's transaction. Null takes them out again.
  void set_commit_steps(const invoice::CommitSteps* steps) override { service_.set_commit_steps(steps); }
  // Not null here, unlike the base class's default. The pointer leads into service_, so it must
  // not be deleted by the caller or used after the runner is gone.
  db::ErpClient* erp_client() override { return &service_.client(); }

 private:
  invoice::WolvoxInvoiceService service_;
};

}  // namespace

std::unique_ptr<InvoiceRunner> make_wolvox_runner(const config::AppConfig& cfg,
                                                  const ErpBackendChoice& choice,
                                                  const archive::RecordFolders& folders,
                                                  std::ostream* diagnostics) {
  return std::make_unique<WolvoxRunner>(cfg, choice, folders, diagnostics);
}

std::unique_ptr<InvoiceRunner> make_wolvox_runner(const config::AppConfig& cfg, std::unique_ptr<db::ErpClient> client,
                                                  const archive::RecordFolders& folders, std::ostream* diagnostics) {
  return std::make_unique<WolvoxRunner>(cfg, std::move(client), folders, diagnostics);
}

}  // namespace qorvel::transfer

// The program's own transfer collaborators. PLUG-IN POINT: the invoice
// writer and the Firebird ERP client join here once their layers exist.
#include "db/sqlserver.h"
#include "ui/transfer_controller.h"
#include "util/errors.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

// Reports unusable settings by throwing, with a text meant for the user that names the settings
// page. A Firebird source throws either way; the path is tested first so that a blank one gets its
// own message.
std::unique_ptr<db::ErpClient> erp_client_of(const config::AppConfig& cfg,
                                             const config::DbSettingsFile& dbf) {
  if (dbf.bekleme_source() == "firebird") {
    if (util::trim(cfg.firebird.database).empty()) {
      throw RuntimeError(
          "Firebird seçili — ERP INSERT için .fdb yolu gerekli.\nAyarlar → Firebird → Database dosyası.");
    }
    throw RuntimeError("Firebird ERP istemcisi bu sürümde yok.");
  }
  // SQL settings kept for the ERP win over the general ones.
  config::SqlSettings sql = dbf.sql_for_erp().value_or(cfg.sql);
  // Refused only when server and database are both blank; either one alone passes on to the
  // client.
  if (util::trim(sql.server).empty() && util::trim(sql.database).empty()) {
    throw RuntimeError("SQL seçili — ERP için sunucu/veritabanı gerekli.\nAyarlar → SQL Server.");
  }
  return std::make_unique<db::SqlServerClient>(sql, cfg.invoice);
}

}  // namespace

void TransferDeps::fill_defaults() {
  if (!erp_client) erp_client = erp_client_of;
  if (!invoice_runner) {
    invoice_runner = [](const config::AppConfig&,
                        const ErpBackendChoice&) -> std::unique_ptr<InvoiceRunner> {
      throw RuntimeError("Fatura servisi bu sürümde yok.");
    };
  }
  if (!preview) {
    preview = [](QWidget*, const std::vector<InvoiceDraft>&, const PreviewOptions&,
                 const std::function<void(KasaSink)>&) -> InvoicePreviewResult {
      throw RuntimeError("Fatura önizleme penceresi bu sürümde yok.");
    };
  }
}

}  // namespace qorvel::ui

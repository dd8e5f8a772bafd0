// The program's own transfer collaborators. The preview
// window needs the main window and is set by the controller.
#include "transfer/wolvox_runner.h"
#include "ui/transfer/erp_choice.h"
#include "ui/transfer/transfer_controller.h"

namespace qorvel::ui {

void TransferDeps::fill_defaults() {
  if (!erp_client) erp_client = erp_client_or_raise;
  if (!invoice_runner) {
    invoice_runner = [folders = folders, diag = diagnostics](const config::AppConfig& cfg,
                                                             const ErpBackendChoice& choice) {
      return transfer::make_wolvox_runner(cfg, choice, folders, diag);
    };
  }
}

}  // namespace qorvel::ui

/*
 * Supplies the real clients, dialogs and folder opener for whatever the caller left unset. Members
 * that are already set stay as they are, so a test can replace just one of them.
 */
#include "ui/dialogs/faturalar/faturalar_deps.h"

#include <QDesktopServices>
#include <QUrl>

#include "db/erp_factory.h"
#include "ui/dialogs/faturalar/repair_preview.h"
#include "ui/transfer/verify_result_dialog.h"

namespace qorvel::ui {

void FaturalarDeps::fill_defaults(const Theme& theme) {
  if (!erp_client) erp_client = db::create_erp_client;
  if (!undo_client) undo_client = invoice::undo_erp_client;
  if (!bekleme_client) {
    bekleme_client = [](const config::AppConfig& cfg, const config::DbSettingsFile& dbf) {
      return db::create_bekleme_client(cfg, dbf);
    };
  }
  if (!show_verify) {
    // The theme is captured by reference here and in confirm_repair, so it must outlive this
    // struct and its copies.
    show_verify = [&theme](QWidget* parent, const std::vector<invoice::TransferVerifyResult>& results) {
      show_verify_results(theme, parent, results);
    };
  }
  if (!confirm_repair) {
    confirm_repair = [&theme](QWidget* parent, const QString& prefix,
                              const std::vector<invoice::StokhrMismatch>& rows) {
      StokhrPreviewDialog dlg(theme, parent, prefix, rows);
      // The dialog blocks until it is closed; closing it without accepting counts as a no.
      return dlg.exec() == QDialog::Accepted;
    };
  }
  if (!open_folder) {
    open_folder = [](const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
  }
}

}  // namespace qorvel::ui

#pragma once
// What the created-invoices window takes from its surroundings. The program
// uses the defaults; tests point the trails at a temporary folder and answer
// the windows it would open.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "archive/record_folders.h"
#include "config/app_config.h"
#include "config/db_settings.h"
#include "db/bekleme.h"
#include "db/erp_client.h"
#include "invoice/stokhr_repair.h"
#include "invoice/trail_undo.h"
#include "invoice/transfer_verify.h"

class QWidget;

namespace qorvel::ui {

class Theme;

struct FaturalarDeps {
  archive::RecordFolders folders = archive::RecordFolders::standard();
  // Client of checks and repair (create_erp_client); throws with the message to show.
  std::function<std::unique_ptr<db::ErpClient>(const config::AppConfig&, const config::DbSettingsFile&)>
      erp_client;
  // Client of undo and prefix clean-up (undo_erp_client).
  std::function<invoice::UndoClient(const config::AppConfig&, const config::DbSettingsFile&)> undo_client;
  std::function<std::unique_ptr<db::BeklemeClient>(const config::AppConfig&, const config::DbSettingsFile&)>
      bekleme_client;
  // Shows verification results above the window (show_verify_results).
  std::function<void(QWidget*, const std::vector<invoice::TransferVerifyResult>&)> show_verify;
  // The repair preview: true only when its primary button was pressed.
  std::function<bool(QWidget*, const QString& prefix, const std::vector<invoice::StokhrMismatch>&)>
      confirm_repair;
  // Opens a folder in the desktop's file manager; false when nothing opened it.
  std::function<bool(const QString& folder)> open_folder;

  // Fills every empty member with the program's real behaviour.
  void fill_defaults(const Theme& theme);
};

}  // namespace qorvel::ui

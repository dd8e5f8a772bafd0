#pragma once
// The deleted-records window: the archive by month, restore into the pending
// list, and removal of archive files behind the administrator password.
#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <vector>

#include "archive/silinenler.h"
#include "ui/dialogs/silinenler/silinenler_rows.h"
#include "config/db_settings.h"
#include "db/bekleme.h"
#include "db/erp_client.h"

class QPushButton;
class QTreeWidget;

namespace qorvel::ui {

class Prompter;
class Theme;

// What the window takes from its surroundings besides the settings pair.
struct SilinenlerDeps {
  config::ConfigEnv env;           // protected store of the password change
  archive::RecordFolders folders;  // the archive's roots
  std::function<std::unique_ptr<db::BeklemeClient>(const config::AppConfig&,
                                                   const config::DbSettingsFile&)>
      bekleme_client;  // empty = create_bekleme_client
  // The ERP that tells whether a restored sale is on a live invoice; empty =
  // the ERP of the active source (none without its settings: not checked).
  std::function<std::unique_ptr<db::ErpClient>(const config::AppConfig&, const config::DbSettingsFile&)> erp_client;
};

class SilinenlerDialog : public QDialog {
  Q_OBJECT

 public:
  SilinenlerDialog(const Theme& theme, Prompter& prompter, QWidget* parent, config::AppConfig cfg,
                   config::DbSettingsFile dbf, std::function<void()> on_change,
                   SilinenlerDeps deps);

  // Toolbar commands.
  void _refresh_months();
  void _on_month_select();
  void _restore_selected();
  void _delete_selected();
  void _delete_month();
  void _change_password();

  // The records of the selected rows, in list order.
  std::vector<archive::ArchivedRecord> selected_records() const;
  const std::vector<archive::ArchivedRecord>& shown() const { return shown_; }
  const config::AppConfig& cfg() const { return cfg_; }
  QTreeWidget* months() const { return months_; }
  QTreeWidget* records() const { return records_; }
  // Toolbar buttons in order: Yenile, Geri yükle, Kalıcı sil, Bu ayı sil, Yönetici şifresi.
  const std::vector<QPushButton*>& buttons() const { return buttons_; }

 private:
  void build_toolbar();
  void build_cards();
  int width_for_all_columns();
  void fill_records();
  // Sales of `chosen` on a live invoice, by key, once the user agreed to
  // restore them; absent when the user declined.
  std::optional<std::map<int64_t, std::string>> invoiced_to_restore(
      const std::vector<archive::ArchivedRecord>& chosen);
  // The selected month name; absent for "Tümü" or no selection.
  std::optional<std::string> selected_month() const;

  const Theme& theme_;
  Prompter& prompter_;
  config::AppConfig cfg_;
  config::DbSettingsFile dbf_;
  std::function<void()> on_change_;
  SilinenlerDeps deps_;
  archive::DeletedArchive archive_;
  std::vector<archive::ArchivedRecord> shown_;
  std::map<int64_t, SaleInvoice> invoices_;  // sales that went into an invoice, by key
  QTreeWidget* months_ = nullptr;
  QTreeWidget* records_ = nullptr;
  std::vector<QPushButton*> buttons_;
};

// Opens the window modally.
void open_silinenler(const Theme& theme, Prompter& prompter, QWidget* parent,
                     const config::AppConfig& cfg, const config::DbSettingsFile& dbf,
                     std::function<void()> on_change, SilinenlerDeps deps);

}  // namespace qorvel::ui

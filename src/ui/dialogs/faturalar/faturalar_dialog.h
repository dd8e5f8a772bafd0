#pragma once
// "ERP aktarımları": the invoice trails by month, and what can be done to the
// invoices behind them — check, undo, forget the trail, open the folder,
// repair short stock moves, and delete every invoice of a number prefix.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/invoice_trail.h"
#include "archive/silinenler.h"
#include "config/app_config.h"
#include "config/db_settings.h"
#include "ui/dialogs/faturalar/faturalar_deps.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace qorvel::ui {

class Prompter;
class Theme;

class FaturalarDialog : public QDialog {
  Q_OBJECT

 public:
  // `on_change` runs after every undo and prefix clean-up.
  FaturalarDialog(const Theme& theme, Prompter& prompter, QWidget* parent, config::AppConfig cfg,
                  config::DbSettingsFile dbf, std::function<void()> on_change = {}, FaturalarDeps deps = {});

  void _refresh();
  void _on_month_select();
  void _check();
  void _undo();
  void _delete_trails();
  void _open_folder();
  void _repair_stokhr();
  void _delete_by_prefix();

  // Selected trails in list order.
  std::vector<archive::InvoiceTrail> selected_trails() const;
  const std::vector<archive::InvoiceTrail>& shown() const { return shown_; }
  QTreeWidget* months() const { return months_; }
  QTreeWidget* table() const { return table_; }
  QLineEdit* search() const { return search_; }
  QLabel* totals() const { return totals_; }
  // Toolbar buttons, left to right.
  const std::vector<QPushButton*>& buttons() const { return buttons_; }

 private:
  void build_toolbar(QWidget* strip_parent);
  void fill_table();
  void apply_search();
  void update_totals();
  // Trails of the rows not hidden by the search (only the selected ones), in list order.
  std::vector<archive::InvoiceTrail> visible_trails(bool selected_only) const;
  std::optional<std::string> ask_prefix(const QString& title, const QString& label, const QString& initial);
  void changed();
  // The clients, or absent after their error box.
  std::unique_ptr<db::ErpClient> erp_client_or_box();
  std::unique_ptr<db::ErpClient> undo_client_or_box();
  std::unique_ptr<db::BeklemeClient> bekleme_client_or_box();
  // Archive copies (newest per sale) of the sales of the undone invoices
  // among `kept` that are no longer pending.
  std::vector<archive::ArchivedRecord> restorable_sales(const std::vector<archive::InvoiceTrail>& kept,
                                                        db::BeklemeClient& bekleme) const;
  void restore_sales(const std::vector<archive::ArchivedRecord>& copies);

  const Theme& theme_;
  Prompter& prompter_;
  config::AppConfig cfg_;
  config::DbSettingsFile dbf_;
  std::function<void()> on_change_;
  FaturalarDeps deps_;
  archive::TrailStore store_;
  std::vector<archive::InvoiceTrail> shown_;
  std::vector<QPushButton*> buttons_;
  QTreeWidget* months_ = nullptr;
  QTreeWidget* table_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* totals_ = nullptr;
};

}  // namespace qorvel::ui

#pragma once
// Browser of the transfer log by month; reads only.
#include <QDialog>
#include <string>
#include <vector>

#include "archive/transfer_log.h"

class QTreeWidget;

namespace qorvel::ui {

class Prompter;
class Theme;

// Lines of the detail window of one entry.
std::string transfer_log_detail(const archive::TransferLogEntry& e);
// Cells of one entry in the list.
std::vector<std::string> transfer_log_cells(const archive::TransferLogEntry& e);

class TransferLogDialog : public QDialog {
  Q_OBJECT

 public:
  TransferLogDialog(const Theme& theme, Prompter& prompter, QWidget* parent,
                    archive::TransferLog log);

  void _refresh_months();
  void _on_month_select();
  void _show_detail();

  QTreeWidget* months() const { return months_; }
  QTreeWidget* entries() const { return entries_; }

 private:
  const Theme& theme_;
  Prompter& prompter_;
  archive::TransferLog log_;
  std::vector<archive::TransferLogEntry> shown_;
  QTreeWidget* months_ = nullptr;
  QTreeWidget* entries_ = nullptr;
};

}  // namespace qorvel::ui

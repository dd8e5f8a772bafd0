#pragma once
// The checks of freshly written (or re-verified) invoices, one list of
// invoices and the checks of the selected one.
#include <QDialog>
#include <vector>

#include "invoice/transfer_verify.h"

class QTreeWidget;

namespace qorvel::ui {

class Theme;

class VerifyResultDialog : public QDialog {
  Q_OBJECT

 public:
  VerifyResultDialog(const Theme& theme, QWidget* parent,
                     std::vector<invoice::TransferVerifyResult> results);

  QTreeWidget* invoices() const { return invoices_; }
  QTreeWidget* checks() const { return checks_; }

 private:
  void show_checks(int index);

  std::vector<invoice::TransferVerifyResult> results_;
  QTreeWidget* invoices_ = nullptr;
  QTreeWidget* checks_ = nullptr;
};

// "{fails}/{n} faturada uyumsuzluk" or "{n} fatura Wolvox kaydıyla tutarlı".
std::string verify_subtitle(const std::vector<invoice::TransferVerifyResult>& results);

// Shows the window and waits until it is closed; nothing for an empty list.
void show_verify_results(const Theme& theme, QWidget* parent,
                         const std::vector<invoice::TransferVerifyResult>& results);

}  // namespace qorvel::ui

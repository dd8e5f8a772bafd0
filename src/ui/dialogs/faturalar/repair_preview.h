#pragma once
// The list of stock moves the STOKHR repair would change, shown before the
// administrator password is asked for.
#include <QDialog>
#include <string>
#include <vector>

#include "invoice/stokhr_repair.h"

class QPushButton;
class QTreeWidget;

namespace qorvel::ui {

class Theme;

// Fatura, Stok (name, else code, else "?", first 40 characters), FATURAHR,
// STOKHR CMIK, Yeni CMIK; quantities as qty_label.
std::vector<std::string> repair_preview_cells(const invoice::StokhrMismatch& m);

// Accepted only through the primary "{n} satırı düzelt" button.
class StokhrPreviewDialog : public QDialog {
  Q_OBJECT

 public:
  StokhrPreviewDialog(const Theme& theme, QWidget* parent, const QString& prefix,
                      const std::vector<invoice::StokhrMismatch>& rows);

  QTreeWidget* table() const { return table_; }
  QPushButton* apply_button() const { return apply_; }
  QPushButton* cancel_button() const { return cancel_; }

 private:
  QTreeWidget* table_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace qorvel::ui

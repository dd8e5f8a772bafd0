#pragma once
// "Stok uyarısı": the products short of stock, and the choice between
// cancelling and transferring anyway.
#include <QDialog>
#include <vector>

#include "invoice/stok_kontrol.h"

class QTreeWidget;

namespace qorvel::ui {

class Theme;

class StokUyariDialog final : public QDialog {
  Q_OBJECT

 public:
  StokUyariDialog(const Theme& theme, const std::vector<invoice::StokYetersizlik>& shortages,
                  QWidget* parent = nullptr);

  QTreeWidget* table() const { return table_; }

 private:
  QTreeWidget* table_ = nullptr;
};

// True when the transfer goes on: at once for no shortages, else when the
// user chose "Yine de aktar".
bool ask_stok_yine_de_aktar(QWidget* parent, const Theme& theme,
                            const std::vector<invoice::StokYetersizlik>& shortages);

}  // namespace qorvel::ui

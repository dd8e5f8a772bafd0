#pragma once
// "Stok uyarısı": the products short of stock, and the choice between
// cancelling and transferring anyway.
#include <QDialog>
#include <string>
#include <vector>

#include "invoice/stok_kontrol.h"

class QTreeWidget;

namespace qorvel::ui {

class Theme;

class StokUyariDialog final : public QDialog {
  Q_OBJECT

 public:
  // `sales`: one text per shortage naming the sales it concerns (a "Satış"
  // column); empty: no such column.
  StokUyariDialog(const Theme& theme, const std::vector<invoice::StokYetersizlik>& shortages,
                  QWidget* parent = nullptr, const std::vector<std::string>& sales = {});

  QTreeWidget* table() const { return table_; }

 private:
  QTreeWidget* table_ = nullptr;
};

// True when the transfer goes on: at once for no shortages, else when the
// user chose "Yine de aktar".
bool ask_stok_yine_de_aktar(QWidget* parent, const Theme& theme,
                            const std::vector<invoice::StokYetersizlik>& shortages,
                            const std::vector<std::string>& sales = {});

}  // namespace qorvel::ui

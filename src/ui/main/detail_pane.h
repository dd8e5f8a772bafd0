#pragma once
// The right pane of the main window: summary chips, the product list of the
// selected record, its receipt note and its partial-transfer history.
#include "ui/main/commands.h"
#include "ui/theme/theme.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace qorvel::ui {

struct DetailPane {
  QWidget* widget = nullptr;
  QLabel* chip_cari = nullptr;
  QLabel* chip_toplam = nullptr;
  QLabel* chip_urun = nullptr;
  QPushButton* products_all = nullptr;    // "☑  Tümü"
  QPushButton* products_clear = nullptr;  // "☐  Temizle"
  QPushButton* products_transfer = nullptr;  // "⬆  Aktar"
  QLabel* prod_sel_info = nullptr;
  QTreeWidget* product_tree = nullptr;
  QPlainTextEdit* note = nullptr;
  QTreeWidget* partial_tree = nullptr;
};

DetailPane build_detail_pane(const Theme& theme, QWidget* parent, CommandTable& commands);

// Chips "—" in the muted colour, no products, the hint note, no history.
void clear_detail_pane(DetailPane& pane);

// Sets a chip's value, muted or in the text colour.
void set_chip(QLabel* chip, const QString& text, bool muted);

}  // namespace qorvel::ui

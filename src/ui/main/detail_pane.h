#pragma once
// The right pane of the main window: summary chips, the product list of the
// selected record, its receipt note and its partial-transfer history.
#include "ui/main/commands.h"
#include "ui/theme/theme.h"

class QFrame;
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
  QFrame* history_card = nullptr;  // hidden while the record has no history
};

DetailPane build_detail_pane(const Theme& theme, QWidget* parent, CommandTable& commands);

// Chips "—" in the muted colour, no products, the hint note, no history.
void clear_detail_pane(DetailPane& pane);

// Shows the history card only when it has rows, so an empty card leaves its
// room to the product list.
void show_history_card(DetailPane& pane, bool has_rows);

// Sets a chip's value, muted or in the text colour.
void set_chip(QLabel* chip, const QString& text, bool muted);

}  // namespace qorvel::ui

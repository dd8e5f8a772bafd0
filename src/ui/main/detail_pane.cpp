/*
 * Assembles the pane from top to bottom: a row of summary chips, then cards for products, receipt
 * note and transfer history. The widgets made here are handed to Qt parents, and the returned
 * struct holds plain pointers to the parts that change later, so it must not be used after the
 * pane's widget is gone. Building ends with the same reset that is used to empty the pane, so a
 * new pane and a cleared one look alike.
 */
#include "ui/main/detail_pane.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

namespace {

QPlainTextEdit* note_text(const Theme& theme, QWidget* parent) {
  auto* note = new QPlainTextEdit(parent);
  style_text_widget(theme, note, true, true);
  note->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Room for two text lines plus an sm space above and below. The height is fixed, so a longer
  // note does not push the cards around it. It is measured on the widget itself, after styling,
  // because the line height depends on the font.
  note->setFixedHeight(text_lines_height(note, 2) + 2 * theme.space(Space::sm));
  return note;
}

}  // namespace

// Keeps a reference to commands in the transfer button's click handler, so the table must outlive
// the pane. The Tümü and Temizle buttons are created without a handler; the struct carries their
// pointers.
DetailPane build_detail_pane(const Theme& theme, QWidget* parent, CommandTable& commands) {
  DetailPane pane;
  pane.widget = new QWidget(parent);
  auto* col = new QVBoxLayout(pane.widget);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(theme.space(Space::sm));

  auto* chips = new QHBoxLayout();
  chips->setSpacing(0);
  pane.chip_cari = make_summary_chip(theme, pane.widget, chips, QStringLiteral("👤  Cari"),
                                     Color::chip_cari_bg);
  pane.chip_toplam = make_summary_chip(theme, pane.widget, chips, QStringLiteral("💰  Toplam"),
                                       Color::chip_toplam_bg);
  pane.chip_urun = make_summary_chip(theme, pane.widget, chips, QStringLiteral("📦  Ürün"),
                                     Color::chip_urun_bg);
  col->addLayout(chips);

  Card products = make_card(theme, pane.widget, QStringLiteral(" 📦  Ürün satırları "));
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(theme.space(Space::sm));
  pane.products_all = secondary_button(products.frame, QStringLiteral("☑  Tümü"));
  pane.products_clear = secondary_button(products.frame, QStringLiteral("☐  Temizle"));
  pane.products_transfer = primary_button(products.frame, QStringLiteral("⬆  Aktar"), [&commands] {
    commands.run(CommandId::create_invoice_selected_products);
  });
  buttons->addWidget(pane.products_all);
  buttons->addWidget(pane.products_clear);
  // The stretch keeps the two selection buttons at the left edge and pushes the transfer button to
  // the right.
  buttons->addStretch(1);
  buttons->addWidget(pane.products_transfer);
  products.body->addLayout(buttons);
  pane.prod_sel_info = muted_label(products.frame, QStringLiteral("Seçili: 0"));
  products.body->addWidget(pane.prod_sel_info);
  pane.product_tree = new QTreeWidget(products.frame);
  configure_tree(theme, pane.product_tree, true);
  // Set after configure_tree, so this mode stands whatever that call chose.
  pane.product_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The seven product columns follow the cell order of product_cells in detail_rules.cpp. A column
  // added or moved here needs the same change there and in kProductColumnCount.
  const auto center = Qt::AlignHCenter;
  const auto left = Qt::AlignLeft;
  const auto right = Qt::AlignRight;
  // The name takes the spare room and, on a narrow pane, gives it up first
  // (cut names show whole on hover); codes and amounts are never cut.
  set_tree_columns(pane.product_tree, {{"☑", 36, false, center},
                                       {"#", 40, false, left},
                                       {"🏷  Kod / Barkod", 100, false, left, 0, true},
                                       {"📦  Stok adı", 250, true, left, 110},
                                       {"🔢  Miktar", 72, false, right, 0, true},
                                       {"%  KDV", 56, false, right, 0, true},
                                       {"💰  Tutar", 88, false, right, 0, true}});
  // Header, one product row and 2 pixels: a header of 24 and a row of 30 give a minimum of 56, so
  // one product stays visible.
  pane.product_tree->setMinimumHeight(pane.product_tree->header()->sizeHint().height() +
                                      theme.metrics().product_row_height + 2);
  products.body->addWidget(pane.product_tree, 1);
  // Stretch 1 here and 0 for the note and history cards: spare height goes to the products.
  col->addWidget(products.frame, 1);

  Card note = make_card(theme, pane.widget, QStringLiteral(" Fiş notu "));
  pane.note = note_text(theme, note.frame);
  note.body->addWidget(pane.note);
  col->addWidget(note.frame, 0);

  Card history = make_card(theme, pane.widget, QStringLiteral(" Parçalanmış aktarımlar "));
  pane.partial_tree = new QTreeWidget(history.frame);
  configure_tree(theme, pane.partial_tree);
  pane.partial_tree->setSelectionMode(QAbstractItemView::SingleSelection);
  set_tree_columns(pane.partial_tree, {{"Zaman", 120, false, left},
                                       {"Fatura", 90, false, left},
                                       {"Aktarılan ürünler", 220, true, left},
                                       {"Tutar", 88, false, right},
                                       {"Kalan", 70, false, right}});
  // Four rows when the window has room; down to one on short screens.
  const int head = pane.partial_tree->header()->sizeHint().height();
  const int row = theme.metrics().row_height;
  // With a header of 24 and rows of 22 the tree stays between 48 and 114 pixels.
  pane.partial_tree->setMinimumHeight(head + row + 2);
  pane.partial_tree->setMaximumHeight(head + 4 * row + 2);
  history.body->addWidget(pane.partial_tree);
  // The frame is kept, not the tree, so that hiding it takes the card's title away too.
  pane.history_card = history.frame;
  col->addWidget(history.frame, 0);

  // Has to come last: it uses the chips, both trees, the note, the history card and the transfer
  // button, which are null until created above.
  clear_detail_pane(pane);
  return pane;
}

// A hidden widget takes no space in a box layout, which is how the height passes to the product
// card.
void show_history_card(DetailPane& pane, bool has_rows) {
  pane.history_card->setVisible(has_rows);
}

// Sets the colour on each call, so a value that follows a muted dash does not stay muted.
void set_chip(QLabel* chip, const QString& text, bool muted) {
  chip->setText(text);
  set_label_color(chip, muted ? Color::text_muted : Color::text);
}

// Clearing a tree deletes its items, so item pointers kept from before the call are invalid
// afterwards. The counter and button texts set here match product_selection_label and
// product_transfer_text for an empty selection; change them together.
void clear_detail_pane(DetailPane& pane) {
  for (QLabel* chip : {pane.chip_cari, pane.chip_toplam, pane.chip_urun}) {
    set_chip(chip, QStringLiteral("—"), true);
  }
  pane.product_tree->clear();
  set_text_widget_text(pane.note, QStringLiteral("Listeden bir kayıt seçin."));
  pane.partial_tree->clear();
  show_history_card(pane, false);
  pane.prod_sel_info->setText(QStringLiteral("Seçili: 0"));
  pane.products_transfer->setText(QStringLiteral("⬆  Aktar"));
}

}  // namespace qorvel::ui

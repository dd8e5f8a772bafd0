/*
 * Asks whether a transfer goes on although some products are short of stock.
 * ask_stok_yine_de_aktar() is the way in: with shortages it runs the dialog modally and turns
 * accept or reject into true or false. The dialog fills its table once, in the constructor, from
 * the texts of stok_uyari_cells(), and keeps no reference to the shortages afterwards.
 */
#include "ui/transfer/stok_uyari_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/transfer/stok_uyari_rows.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QLabel* notice(const Theme& theme, QWidget* parent) {
  auto* label = new QLabel(
      QStringLiteral("⚠  Ürün listesinde yetersiz satırlar kırmızı gösterilir. Aktarım engellenmez."),
      parent);
  label->setWordWrap(true);
  label->setMaximumWidth(560);
  set_label_color(label, Color::danger, Color::danger_bg,
                  QStringLiteral("border: 1px solid %1; padding: %2px;")
                      .arg(color_hex(Color::danger))
                      .arg(theme.space(Space::sm)));
  return label;
}

}  // namespace

StokUyariDialog::StokUyariDialog(const Theme& theme,
                                 const std::vector<invoice::StokYetersizlik>& shortages,
                                 QWidget* parent, const std::vector<std::string>& sales)
    : QDialog(parent) {
  auto* col = header_window_column(theme, this, QStringLiteral("Stok uyarısı"), QStringLiteral("Stok yetersiz"),
                                   qs(stok_uyari_subtitle(shortages.size())));

  auto* body = new QVBoxLayout();
  const int pad = theme.space(Space::page_x);
  body->setContentsMargins(pad, theme.space(Space::md), pad, theme.space(Space::md));
  body->setSpacing(theme.space(Space::md));
  col->addLayout(body, 1);
  body->addWidget(notice(theme, this));

  Card card = make_card(theme, this, QStringLiteral(" Yetersiz stoklar "));
  table_ = new QTreeWidget(card.frame);
  configure_tree(theme, table_);
  // The table is for reading only: without selection the red row colours stay visible, and without
  // focus the keyboard stays with the buttons.
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setFocusPolicy(Qt::NoFocus);
  std::vector<TreeColumn> columns{{QStringLiteral("Kod / Barkod"), 140, false, Qt::AlignLeft},
                                  {QStringLiteral("Stok adı"), 260, true, Qt::AlignLeft},
                                  {QStringLiteral("İstenen"), 80, false, Qt::AlignRight},
                                  {QStringLiteral("Kalan"), 80, false, Qt::AlignRight}};
  // sales[i] is read with the index of the shortage, so the column appears only when both lists
  // have the same length. Three shortages with two texts give the four-column table.
  const bool with_sales = sales.size() == shortages.size() && !sales.empty();
  if (with_sales) columns.push_back({QStringLiteral("Satış"), 220, true, Qt::AlignLeft});
  set_tree_columns(table_, columns);
  for (size_t i = 0; i < shortages.size(); ++i) {
    const auto four = stok_uyari_cells(shortages[i]);
    std::vector<std::string> cells(four.begin(), four.end());
    if (with_sales) cells.push_back(sales[i]);
    auto* item = new QTreeWidgetItem(table_);
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
      item->setText(c, qs(cells[static_cast<size_t>(c)]));
      // Columns 2 and 3 hold the amounts and line up on the right like their headings. A "Satış"
      // cell, when there is one, is column 4 and stays on the left.
      item->setTextAlignment(c, (c == 2 || c == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
      item->setBackground(c, color(Color::danger_soft));
      item->setForeground(c, color(Color::danger));
    }
  }
  card.body->addWidget(table_, 1);
  body->addWidget(card.frame, 1);

  auto* buttons = new QHBoxLayout();
  QPushButton* cancel = secondary_button(this, QStringLiteral("✕  İptal"), [this] { reject(); });
  // A focused auto-default button would take over Enter. With this off, Enter goes to "Yine de
  // aktar" even while "İptal" has the focus.
  cancel->setAutoDefault(false);
  QPushButton* ok = primary_button(this, QStringLiteral("⬆  Yine de aktar"), [this] { accept(); });
  ok->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  body->addLayout(buttons);

  // The extra "Satış" column gets a wider window, 860 instead of 640.
  center_window(theme, this, with_sales ? 860 : 640, 420, 560, 360);
  ok->setFocus();
}

bool ask_stok_yine_de_aktar(QWidget* parent, const Theme& theme,
                            const std::vector<invoice::StokYetersizlik>& shortages,
                            const std::vector<std::string>& sales) {
  // Esc or closing the window counts as a rejection too, so only the accept button gives true once
  // the dialog is open.
  if (shortages.empty()) return true;
  StokUyariDialog dialog(theme, shortages, parent, sales);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace qorvel::ui

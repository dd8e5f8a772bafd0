/*
 * Shows the stock moves a repair would change and lets the user go on or give up; nothing is
 * changed here. The constructor turns each mismatch into a row of text through
 * repair_preview_cells, and the caller learns the decision from the dialog's accepted or rejected
 * result.
 */
#include "ui/dialogs/faturalar/repair_preview.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/dialogs/faturalar/trail_rows.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

// The stock's name, else its code, else "?".
std::string stock_text(const invoice::StokhrMismatch& m) {
  // Trimmed first, so a name of blanks only counts as missing and the code is used instead.
  const std::string name = util::trim(m.stok_adi);
  if (!name.empty()) return name;
  const std::string code = util::trim(m.stokkodu);
  return code.empty() ? std::string(1, '?') : code;
}

}  // namespace

std::vector<std::string> repair_preview_cells(const invoice::StokhrMismatch& m) {
  // The cells are placed by position, so their order must match the headings set in the
  // constructor. The cut to 40 is made after the fallback and so applies to a code as well.
  return {m.fatura_no, util::utf8_left(stock_text(m), 40), invoice::qty_label(m.hr_miktar),
          invoice::qty_label(m.kpb_cmik), invoice::qty_label(m.yeni_miktar())};
}

StokhrPreviewDialog::StokhrPreviewDialog(const Theme& theme, QWidget* parent, const QString& prefix,
                                         const std::vector<invoice::StokhrMismatch>& rows)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("STOKHR düzelt — önizleme"));
  setModal(true);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  // The header and the apply button show the same count: seven rows give "7 satır" above and "7
  // satırı düzelt" below.
  const int n = static_cast<int>(rows.size());
  col->addWidget(make_header(theme, this, QStringLiteral("Önek %1 — %2 satır").arg(prefix).arg(n),
                             QStringLiteral("Yalnız CMIK < fatura miktarı. Tutar/fiyat değişmez. Stok kalanı düşer."))
                     .frame);
  const int px = theme.space(Space::page_x);
  table_ = new QTreeWidget(this);
  configure_tree(theme, table_);
  // Several rows can be marked, but the selection does not narrow the repair: the button counts
  // every row, and accept() passes no selection on.
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The numbers are least widths; fit_headings widens a column whose heading needs more room in
  // the theme's font.
  set_tree_columns(table_, fit_headings(theme, {{QStringLiteral("Fatura"), 110},
                                                {QStringLiteral("Stok"), 260, true},
                                                {QStringLiteral("FATURAHR"), 80, false, Qt::AlignRight},
                                                {QStringLiteral("STOKHR CMIK"), 100, false, Qt::AlignRight},
                                                {QStringLiteral("Yeni CMIK"), 90, false, Qt::AlignRight}}));
  for (const auto& m : rows) {
    QStringList cells;
    for (const auto& c : repair_preview_cells(m)) cells << qs(c);
    auto* item = new QTreeWidgetItem(table_, cells);
    // Columns 2 to 4 are the three quantities. Each item carries its own alignment, so a new
    // column before them means moving this range.
    for (int c = 2; c < 5; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
  auto* body = new QVBoxLayout();
  body->setContentsMargins(px, px / 2, px, 0);
  body->addWidget(table_);
  col->addLayout(body, 1);
  auto* footer = new QHBoxLayout();
  footer->setContentsMargins(px, px / 2, px, px / 2);
  footer->addStretch(1);
  apply_ = primary_button(this, QStringLiteral("%1 satırı düzelt").arg(n), [this] { accept(); });
  cancel_ = secondary_button(this, QStringLiteral("Vazgeç"), [this] { reject(); });
  footer->addWidget(apply_);
  footer->addWidget(cancel_);
  col->addLayout(footer);
  place_window(theme, this, 860, 480, 640, 360);
}

}  // namespace qorvel::ui

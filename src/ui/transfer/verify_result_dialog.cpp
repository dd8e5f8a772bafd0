/*
 * Shows verification results in a modal window: a list of invoices on the left and the checks of
 * the current one on the right. The constructor adds one invoice row per result, in the order of
 * the stored results, and the row's index is the only link back to them. A change of the current
 * row refills the checks from that index. The header's subtitle sums up the same results, and rows
 * are coloured by whether they passed.
 */
#include "ui/transfer/verify_result_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Both lists share this set-up. The parent given here owns the tree, so nobody deletes it by hand.
QTreeWidget* list(const Theme& theme, QWidget* parent, const std::vector<TreeColumn>& columns) {
  auto* t = new QTreeWidget(parent);
  configure_tree(theme, t);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  set_tree_columns(t, columns);
  return t;
}

// The item is appended to the tree by its constructor and owned by it. Qt keeps colours per
// column, so every cell is painted in turn; a row given fewer cells than columns would be coloured
// only in part.
void add_row(QTreeWidget* t, const QStringList& cells, bool ok) {
  auto* item = new QTreeWidgetItem(t, cells);
  for (int c = 0; c < cells.size(); ++c) {
    item->setBackground(c, QColor(color_hex(ok ? Color::success_bg : Color::danger_soft)));
    item->setForeground(c, QColor(color_hex(ok ? Color::text : Color::danger)));
  }
}

}  // namespace

// One failure among three results gives "1/3 faturada uyumsuzluk"; none gives "3 fatura Wolvox
// kaydıyla tutarlı".
std::string verify_subtitle(const std::vector<invoice::TransferVerifyResult>& results) {
  const auto fails = std::count_if(results.begin(), results.end(), [](const auto& r) { return !r.ok; });
  const std::string n = std::to_string(results.size());
  if (fails > 0) return std::to_string(fails) + "/" + n + " faturada uyumsuzluk";
  return n + " fatura Wolvox kaydıyla tutarlı";
}

// The results are moved into the member first, and everything below reads the member, since the
// parameter is left without its contents.
VerifyResultDialog::VerifyResultDialog(const Theme& theme, QWidget* parent,
                                       std::vector<invoice::TransferVerifyResult> results)
    : QDialog(parent), results_(std::move(results)) {
  setWindowTitle(QStringLiteral("Wolvox kontrolü"));
  setModal(true);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(make_header(theme, this, QStringLiteral("Aktarım sonrası kontrol"),
                             qs(verify_subtitle(results_)))
                     .frame);
  auto* cards = new QHBoxLayout();
  const int px = theme.space(Space::page_x);
  const int py = theme.space(Space::page_y);
  cards->setContentsMargins(px, py, px, py);
  cards->setSpacing(theme.space(Space::md));
  Card invoices = make_card(theme, this, QStringLiteral(" Faturalar "));
  invoices_ = list(theme, invoices.frame, {{QStringLiteral("Fatura"), 160, false, Qt::AlignLeft},
                                           {QStringLiteral("Durum"), 110, false, Qt::AlignLeft}});
  invoices_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Room for the vertical scroll bar is added to the columns' width, so that the bar does not
  // cover the last column when it appears.
  invoices_->setMinimumWidth(tree_columns_min_width(invoices_) +
                             invoices_->verticalScrollBar()->sizeHint().width());
  invoices.body->addWidget(invoices_, 1);
  Card checks = make_card(theme, this, QStringLiteral(" Kontroller "));
  // Values whole; the check's name and the note give up room on a laptop
  // screen and show whole on hover.
  checks_ = list(theme, checks.frame, {{QStringLiteral("Kontrol"), 200, true, Qt::AlignLeft, 140},
                                       {QStringLiteral("Beklenen"), 90, false, Qt::AlignLeft, 0, true},
                                       {QStringLiteral("Wolvox"), 90, false, Qt::AlignLeft, 0, true},
                                       {QStringLiteral("Not"), 200, true, Qt::AlignLeft, 120}});
  checks.body->addWidget(checks_, 1);
  // Rows must stay in the order of results_: show_checks uses the row's position as the index into
  // it.
  for (const auto& r : results_) {
    // An invoice without a number is listed under its BLFTKODU instead, so the row is never
    // nameless.
    const std::string name = r.fatura_no.empty() ? std::to_string(r.blftkodu) : r.fatura_no;
    add_row(invoices_,
            {qs(name), r.ok ? QStringLiteral("Tutarlı") : QStringLiteral("%1 uyumsuz").arg(r.fail_count())},
            r.ok);
  }
  // Only the checks card stretches, so extra window width goes to the longer texts there.
  cards->addWidget(invoices.frame, 0);
  cards->addWidget(checks.frame, 1);
  col->addLayout(cards, 1);
  QHBoxLayout* footer = nullptr;
  // The strip hands back its layout through the pointer, which is null until this call.
  col->addWidget(make_toolbar_strip(theme, this, &footer));
  footer->addStretch(1);
  footer->addWidget(primary_button(this, QStringLiteral("Tamam"), [this] { accept(); }));
  // Connected before the first row is made current below, as that change is what fills the checks
  // at opening. With no current item the index is -1, which show_checks takes as nothing to show.
  connect(invoices_, &QTreeWidget::currentItemChanged, this, [this] {
    show_checks(invoices_->indexOfTopLevelItem(invoices_->currentItem()));
  });
  if (!results_.empty()) invoices_->setCurrentItem(invoices_->topLevelItem(0));
  place_window(theme, this, 920, 540, 680, 380);
}

// Clears first, so an index out of range leaves an empty list rather than the checks of the
// previous invoice.
void VerifyResultDialog::show_checks(int index) {
  checks_->clear();
  if (index < 0 || index >= static_cast<int>(results_.size())) return;
  const auto& r = results_[static_cast<size_t>(index)];
  // The error leads the list as a failed row. Its empty fourth cell is there so that the colour
  // reaches the last column too.
  if (!r.error.empty()) add_row(checks_, {QStringLiteral("Hata"), QStringLiteral("—"), qs(r.error), {}}, false);
  for (const auto& c : r.checks)
    add_row(checks_, {qs(c.name), qs(c.expected), qs(c.actual), qs(c.detail)}, c.ok);
}

void show_verify_results(const Theme& theme, QWidget* parent,
                         const std::vector<invoice::TransferVerifyResult>& results) {
  if (results.empty()) return;
  // The dialog works on its own copy of the results, and exec() holds the caller until it is
  // closed.
  VerifyResultDialog dlg(theme, parent, results);
  dlg.exec();
}

}  // namespace qorvel::ui

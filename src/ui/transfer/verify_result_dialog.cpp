#include "ui/transfer/verify_result_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QTreeWidget* list(QWidget* parent, const QStringList& heads, const std::vector<int>& widths) {
  auto* t = new QTreeWidget(parent);
  t->setRootIsDecorated(false);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setHeaderLabels(heads);
  for (size_t i = 0; i < widths.size(); ++i) t->setColumnWidth(static_cast<int>(i), widths[i]);
  return t;
}

void add_row(QTreeWidget* t, const QStringList& cells, bool ok) {
  auto* item = new QTreeWidgetItem(t, cells);
  for (int c = 0; c < cells.size(); ++c) {
    item->setBackground(c, QColor(color_hex(ok ? Color::success_bg : Color::danger_soft)));
    item->setForeground(c, QColor(color_hex(ok ? Color::text : Color::danger)));
  }
}

}  // namespace

std::string verify_subtitle(const std::vector<invoice::TransferVerifyResult>& results) {
  const auto fails = std::count_if(results.begin(), results.end(), [](const auto& r) { return !r.ok; });
  const std::string n = std::to_string(results.size());
  if (fails > 0) return std::to_string(fails) + "/" + n + " faturada uyumsuzluk";
  return n + " fatura Wolvox kaydıyla tutarlı";
}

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
  cards->setContentsMargins(px, px, px, px);
  invoices_ = list(this, {QStringLiteral("Fatura"), QStringLiteral("Durum")}, {160, 110});
  checks_ = list(this, {QStringLiteral("Kontrol"), QStringLiteral("Beklenen"), QStringLiteral("Wolvox"),
                        QStringLiteral("Not")},
                 {200, 160, 180, 200});
  checks_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (const auto& r : results_) {
    const std::string name = r.fatura_no.empty() ? std::to_string(r.blftkodu) : r.fatura_no;
    add_row(invoices_,
            {qs(name), r.ok ? QStringLiteral("Tutarlı") : QStringLiteral("%1 uyumsuz").arg(r.fail_count())},
            r.ok);
  }
  invoices_->setMinimumWidth(290);
  cards->addWidget(invoices_, 1);
  cards->addWidget(checks_, 3);
  col->addLayout(cards, 1);
  auto* footer = new QHBoxLayout();
  footer->setContentsMargins(px, px / 2, px, px / 2);
  footer->addStretch(1);
  footer->addWidget(primary_button(this, QStringLiteral("Tamam"), [this] { accept(); }));
  col->addLayout(footer);
  connect(invoices_, &QTreeWidget::currentItemChanged, this, [this] {
    show_checks(invoices_->indexOfTopLevelItem(invoices_->currentItem()));
  });
  if (!results_.empty()) invoices_->setCurrentItem(invoices_->topLevelItem(0));
  place_window(theme, this, 920, 540, 680, 380);
}

void VerifyResultDialog::show_checks(int index) {
  checks_->clear();
  if (index < 0 || index >= static_cast<int>(results_.size())) return;
  const auto& r = results_[static_cast<size_t>(index)];
  if (!r.error.empty()) add_row(checks_, {QStringLiteral("Hata"), QStringLiteral("—"), qs(r.error), {}}, false);
  for (const auto& c : r.checks)
    add_row(checks_, {qs(c.name), qs(c.expected), qs(c.actual), qs(c.detail)}, c.ok);
}

void show_verify_results(const Theme& theme, QWidget* parent,
                         const std::vector<invoice::TransferVerifyResult>& results) {
  if (results.empty()) return;
  VerifyResultDialog dlg(theme, parent, results);
  dlg.exec();
}

}  // namespace qorvel::ui

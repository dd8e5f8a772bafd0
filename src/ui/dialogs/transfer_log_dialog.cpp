/*
 * Shows the transfer log in two lists, months on the left and the attempts of the chosen month on
 * the right, with a separate window for one entry's full text. Selecting a month replaces shown_
 * and refills the rows in the same order, so row i always stands for shown_[i]. The detail command
 * relies on this; making the list sortable would break it unless the rows carried their own index.
 * Cells hold shortened text, while the detail text is built from the entry itself.
 */
#include "ui/dialogs/transfer_log_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/prompt/prompter.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"
#include "util/time_text.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
// Both the label of the first row and the value _on_month_select compares with to drop the month
// filter.
const char* kAll = "Tümü";

}  // namespace

// Yields seven cells in the order of the columns set up in the constructor; a change in one place
// needs the same change in the other.
std::vector<std::string> transfer_log_cells(const archive::TransferLogEntry& e) {
  // Line breaks in the message become spaces before it is cut to 120, so the summary stays on one
  // line. The name is cut to 40; the detail window shows both in full.
  return {e.is_failed() ? "HATA" : "OK",
          std::to_string(e.bekleme_blkodu),
          e.carikodu,
          util::utf8_left(e.unvani, 40),
          util::format_money(e.toplam),
          util::display_timestamp(e.created_at),
          util::utf8_left(util::replace_all(e.message, "\n", " "), 120)};
}

std::string transfer_log_detail(const archive::TransferLogEntry& e) {
  std::string s = std::string("Durum: ") + (e.is_failed() ? "HATA" : "OK") +
                  "\nZaman: " + util::display_timestamp(e.created_at) + "\nBLKODU: " + std::to_string(e.bekleme_blkodu) +
                  "\nCari: " + e.carikodu + "\nÜnvan: " + e.unvani +
                  "\nToplam: " + util::format_money(e.toplam);
  // The invoice number and BLFTKODU get a line only when present, with 0 counting as absent. An
  // empty message is shown as a dash, so its heading never stands alone.
  if (!e.fatura_no.empty()) s += "\nFatura no: " + e.fatura_no;
  if (e.blftkodu != 0) s += "\nBLFTKODU: " + std::to_string(e.blftkodu);
  return s + "\n\nMesaj:\n" + (e.message.empty() ? "—" : e.message);
}

TransferLogDialog::TransferLogDialog(const Theme& theme, Prompter& prompter, QWidget* parent,
                                     archive::TransferLog log)
    : QDialog(parent), theme_(theme), prompter_(prompter), log_(std::move(log)) {
  setWindowTitle(QStringLiteral("Aktarım logu"));
  setModal(true);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  QString folder;
  // Finding the log folder may throw; the error text then appears in the header where the path
  // would be, and the window still opens.
  try {
    folder = qs(log_.log_root().string());
  } catch (const std::exception& e) {
    folder = qs(e.what());
  }
  col->addWidget(make_header(theme, this, QStringLiteral("Aktarım logu"),
                             QStringLiteral("Kayıt: %1").arg(folder)).frame);
  QHBoxLayout* bar = nullptr;
  col->addWidget(make_toolbar_strip(theme, this, &bar));
  bar->addWidget(secondary_button(this, QStringLiteral("↻  Yenile"), [this] { _refresh_months(); }));
  bar->addWidget(secondary_button(this, QStringLiteral("📄  Detay"), [this] { _show_detail(); }));
  bar->addStretch(1);

  auto* cards = new QHBoxLayout();
  const int px = theme.space(Space::page_x);
  const int py = theme.space(Space::page_y);
  cards->setContentsMargins(px, py, px, py);
  cards->setSpacing(theme.space(Space::md));
  Card months = make_card(theme, this, QStringLiteral(" Aylar "));
  months_ = new QTreeWidget(months.frame);
  configure_tree(theme, months_);
  // The column fills what the list's frame leaves of its width.
  set_tree_columns(months_, {{QStringLiteral("Ay"), 80, true, Qt::AlignLeft}});
  months_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  months_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With the width fixed and the horizontal scroll bar off, the month column has to fit inside
  // these 120 pixels.
  months_->setFixedWidth(120);
  months.body->addWidget(months_, 1);
  cards->addWidget(months.frame, 0);

  Card entries = make_card(theme, this, QStringLiteral(" Aktarım denemeleri "));
  entries_ = new QTreeWidget(entries.frame);
  configure_tree(theme, entries_);
  entries_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Title and summary give up room on a laptop screen (whole on hover and in
  // "Detay"); the other values fit their content.
  set_tree_columns(entries_, {{QStringLiteral("Durum"), 60, true, Qt::AlignLeft, 0, true},
                              {QStringLiteral("BLKODU"), 64, true, Qt::AlignLeft, 0, true},
                              {QStringLiteral("Cari"), 80, true, Qt::AlignLeft, 0, true},
                              {QStringLiteral("Ünvan"), 180, true, Qt::AlignLeft, 110},
                              {QStringLiteral("Toplam"), 72, true, Qt::AlignRight, 0, true},
                              {QStringLiteral("Zaman"), 110, true, Qt::AlignLeft, 0, true},
                              {QStringLiteral("Özet"), 220, true, Qt::AlignLeft, 130}});
  entries.body->addWidget(entries_, 1);
  cards->addWidget(entries.frame, 1);
  col->addLayout(cards, 1);
  // Moving to another month reloads the entries, which is why _refresh_months blocks signals while
  // it rebuilds the list.
  connect(months_, &QTreeWidget::currentItemChanged, this, [this] { _on_month_select(); });
  connect(entries_, &QTreeWidget::itemDoubleClicked, this, [this] { _show_detail(); });
  place_window(theme, this, 980, 560, 700, 400);
  // Runs last because it fills both lists, which must exist with their columns by then.
  _refresh_months();
}

void TransferLogDialog::_refresh_months() {
  // Keeps clear and the inserts from triggering a load while the list is half built.
  months_->blockSignals(true);
  months_->clear();
  new QTreeWidgetItem(months_, {QString::fromUtf8(kAll)});
  for (const auto& m : log_.list_months()) new QTreeWidgetItem(months_, {qs(m)});
  months_->blockSignals(false);
  // Row 0 is "Tümü"; the first listed month is preferred, and an empty log falls back to row 0.
  months_->setCurrentItem(months_->topLevelItem(months_->topLevelItemCount() > 1 ? 1 : 0));
  _on_month_select();
}

void TransferLogDialog::_on_month_select() {
  entries_->clear();
  const auto* item = months_->currentItem();
  // Without a current month the entry list stays empty.
  if (!item) return;
  const std::string month = item->text(0).toStdString();
  // Compares the text, not the pointer, as month is a std::string. "Tümü" becomes no filter, and
  // any other row passes its month name on.
  shown_ = log_.list_logs(month == kAll ? std::nullopt : std::optional<std::string>(month));
  for (size_t i = 0; i < shown_.size(); ++i) {
    QStringList cells;
    for (const auto& t : transfer_log_cells(shown_[i])) cells << qs(t);
    auto* row = new QTreeWidgetItem(entries_, cells);
    // Column 4 is the total, aligned right like its header.
    row->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    const bool failed = shown_[i].is_failed();
    // Failure takes precedence over the striping: row 3 is tree_alt when it succeeded but
    // danger_bg when it failed, and a failed row also gets the danger text colour.
    const Color fill = failed ? Color::danger_bg : (i % 2 == 0 ? Color::surface : Color::tree_alt);
    for (int c = 0; c < cells.size(); ++c) {
      row->setBackground(c, QColor(color_hex(fill)));
      if (failed) row->setForeground(c, QColor(color_hex(Color::danger)));
    }
  }
}

void TransferLogDialog::_show_detail() {
  int first = -1;
  // Several rows may be selected, but only the topmost is opened: with rows 3 and 5 selected, row
  // 3 is shown.
  for (int i = 0; i < entries_->topLevelItemCount() && first < 0; ++i)
    if (entries_->topLevelItem(i)->isSelected()) first = i;
  // Covers an empty selection and also keeps the index inside shown_ before it is used below.
  if (first < 0 || first >= static_cast<int>(shown_.size())) {
    prompter_.warning(this, QStringLiteral("Seçim"), QStringLiteral("Detayı görülecek kayıt seçin."));
    return;
  }
  const auto& e = shown_[static_cast<size_t>(first)];
  // Opened with show, so this call returns at once and several details can stay open side by side.
  // The window deletes itself on closing, or goes with this dialog as its child.
  auto* win = new QDialog(this);
  win->setAttribute(Qt::WA_DeleteOnClose);
  win->setWindowTitle(QStringLiteral("Aktarım detayı — BLKODU %1").arg(e.bekleme_blkodu));
  auto* col = new QVBoxLayout(win);
  auto* text = new QPlainTextEdit(win);
  style_text_widget(theme_, text, true, false);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text->document()->setDocumentMargin(12);
  // The editor receives finished text, so an open detail window is unaffected when shown_ is
  // replaced later.
  set_text_widget_text(text, qs(transfer_log_detail(e)));
  col->addWidget(text);
  win->resize(640, 420);
  win->show();
}

}  // namespace qorvel::ui

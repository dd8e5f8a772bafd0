/*
 * Builds the deleted-records window and keeps its two lists in step with the archive. Choosing a
 * month loads its records into shown_, looks up their invoices in the trails and then fills the
 * record list. Each row carries its index into shown_, which is how a selection leads back to the
 * records after sorting. shown_ and the rows must therefore be replaced together, as
 * _on_month_select does. The commands behind the toolbar work on that selection and then trigger a
 * reload.
 */
#include "ui/dialogs/silinenler/silinenler_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/dialogs/silinenler/silinenler_rows.h"
#include "db/archive_restore.h"
#include "ui/theme/sort_items.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"
#include "ui/theme/tree_columns.h"

namespace qorvel::ui {

namespace {
constexpr int kRecordIndexRole = Qt::UserRole + 1;  // the row's place in shown_, whatever the sort
}  // namespace

namespace {

// Serves as both label and marker: selected_month compares the row's text with it to recognise the
// entry for all months. The bytes are UTF-8, hence fromUtf8 wherever it is used.
const char* const kAll = "Tümü";

// If the root can't be determined, the error text takes its place in the header and the window
// still opens.
QString archive_root_text(const archive::DeletedArchive& archive) {
  try {
    return QString::fromStdString(archive.archive_root().string());
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

}  // namespace

// archive_ is built from deps_.folders, so deps_ has to stay declared before archive_ in the
// class. theme and prompter are kept as references and must outlive the dialog.
SilinenlerDialog::SilinenlerDialog(const Theme& theme, Prompter& prompter, QWidget* parent,
                                   config::AppConfig cfg, config::DbSettingsFile dbf,
                                   std::function<void()> on_change, SilinenlerDeps deps)
    : QDialog(parent),
      theme_(theme),
      prompter_(prompter),
      cfg_(std::move(cfg)),
      dbf_(std::move(dbf)),
      on_change_(std::move(on_change)),
      deps_(std::move(deps)),
      archive_(deps_.folders) {
  header_window_column(theme, this, QStringLiteral("Silinen kayıtlar"), QStringLiteral("Silinenler"),
                       QStringLiteral("Arşiv: ") + archive_root_text(archive_));
  build_toolbar();
  build_cards();
  // Comes after build_cards because the width is measured on the finished record list. The window
  // asks for 1020 or for the width its columns need, whichever is larger.
  place_window(theme, this, std::max(1020, width_for_all_columns()), 600, 700, 420);
  _refresh_months();
}

void SilinenlerDialog::build_toolbar() {
  QHBoxLayout* row = nullptr;
  layout()->addWidget(make_toolbar_strip(theme_, this, &row));
  buttons_ = {
      secondary_button(this, QStringLiteral("↻  Yenile"), [this] { _refresh_months(); }),
      primary_button(this, QStringLiteral("↩  Geri yükle"), [this] { _restore_selected(); }),
      secondary_button(this, QStringLiteral("🗑  Kalıcı sil"), [this] { _delete_selected(); }),
      secondary_button(this, QStringLiteral("⚠  Bu ayı tamamen sil"), [this] { _delete_month(); }),
      secondary_button(this, QStringLiteral("🔑  Yönetici şifresi"), [this] { _change_password(); }),
  };
  // All buttons but the last go to the left; the stretch then pushes the password button to the
  // right edge.
  for (size_t i = 0; i + 1 < buttons_.size(); ++i) row->addWidget(buttons_[i]);
  row->addStretch(1);
  row->addWidget(buttons_.back());
}

void SilinenlerDialog::build_cards() {
  auto* cards = new QHBoxLayout();
  const int px = theme_.space(Space::page_x);
  cards->setContentsMargins(px, theme_.space(Space::page_y), px, px);
  cards->setSpacing(theme_.space(Space::md));
  Card left = make_card(theme_, this, QStringLiteral(" Aylar "));
  months_ = new QTreeWidget(left.frame);
  configure_tree(theme_, months_);
  set_tree_columns(months_, {{QStringLiteral("Ay"), 120}});
  months_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Leaves room for the vertical scroll bar beside the 120 wide column: with a 16 pixel bar the
  // list is 140 wide.
  months_->setFixedWidth(120 + months_->verticalScrollBar()->sizeHint().width() + 4);
  left.body->addWidget(months_);
  Card right = make_card(theme_, this, QStringLiteral(" Silinmiş kayıtlar "));
  records_ = new QTreeWidget(right.frame);
  configure_tree(theme_, records_);
  records_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The order must match the cells from silinenler_cells; fill_records also addresses the total as
  // column 4 and the deletion time as column 5.
  set_tree_columns(records_, {{QStringLiteral("BLKODU"), 80},
                              {QStringLiteral("Cari"), 90},
                              {QStringLiteral("Ünvan"), 220, true},
                              {QStringLiteral("Fatura no"), 130},
                              {QStringLiteral("Toplam"), 90, false, Qt::AlignRight},
                              {QStringLiteral("Silinme"), 130},
                              {QStringLiteral("Durum"), 120}});
  make_sortable(records_);
  right.body->addWidget(records_);
  cards->addWidget(left.frame);
  cards->addWidget(right.frame, 1);
  static_cast<QVBoxLayout*>(layout())->addLayout(cards, 1);
  connect(months_, &QTreeWidget::itemSelectionChanged, this, [this] { _on_month_select(); });
}

int SilinenlerDialog::width_for_all_columns() {
  // The window's least width with the records list as wide as its columns, in
  // the window's own look. The list holds that minimum only for the measure:
  // a window made narrower later scrolls it sideways.
  ensurePolished();
  QWidget* card = records_->parentWidget();
  const auto relayout = [&] {
    card->updateGeometry();  // the card's cached size in the row of cards
    // Makes the layout recompute at once, so that minimumSize below already reflects the new
    // minimum of the list.
    layout()->activate();
  };
  records_->setMinimumWidth(tree_columns_min_width(records_) + 2 * records_->frameWidth() +
                            records_->verticalScrollBar()->sizeHint().width());
  relayout();
  const int need = layout()->minimumSize().width();
  // Lifts the temporary minimum again, otherwise the window could never be made narrower than all
  // columns.
  records_->setMinimumWidth(0);
  relayout();
  return need;
}

void SilinenlerDialog::_refresh_months() {
  // Clearing and selecting would each fire itemSelectionChanged and load records midway. Signals
  // stay blocked for both, and the single call at the end does the loading.
  months_->blockSignals(true);
  months_->clear();
  new QTreeWidgetItem(months_, {QString::fromUtf8(kAll)});
  for (const auto& m : archive_.list_months()) new QTreeWidgetItem(months_, {QString::fromStdString(m)});
  months_->blockSignals(false);
  // Row 0 is "Tümü", so row 1 is the first month the archive lists; with no months the choice
  // falls back to row 0.
  const int newest = months_->topLevelItemCount() > 1 ? 1 : 0;
  months_->blockSignals(true);
  months_->setCurrentItem(months_->topLevelItem(newest));
  months_->blockSignals(false);
  _on_month_select();
}

std::optional<std::string> SilinenlerDialog::selected_month() const {
  const auto items = months_->selectedItems();
  if (items.isEmpty() || items.front()->text(0) == QString::fromUtf8(kAll)) return std::nullopt;
  return items.front()->text(0).toStdString();
}

void SilinenlerDialog::_on_month_select() {
  if (months_->selectedItems().isEmpty()) return;
  // No month means the records of all months. shown_ is replaced before fill_records because the
  // row indexes refer to it.
  shown_ = archive_.list_records(selected_month());
  try {
    std::vector<int64_t> sales;
    for (const auto& r : shown_) sales.push_back(r.blkodu);
    invoices_ = sale_invoices(archive::TrailStore(deps_.folders).trails_of_sales(sales));
  } catch (const std::exception&) {
    invoices_.clear();  // without trails every record reads as deleted by hand
  }
  fill_records();
}

void SilinenlerDialog::fill_records() {
  records_->clear();
  for (size_t i = 0; i < shown_.size(); ++i) {
    auto* row = new SortItem(silinenler_cells(shown_[i], invoices_));
    records_->addTopLevelItem(row);
    row->setData(0, Qt::UserRole, QString::fromStdString(shown_[i].path.string()));
    // Sorting moves rows, so the position in the list can't identify a record; this index can.
    row->setData(0, kRecordIndexRole, static_cast<qulonglong>(i));
    // Sorts by number, since as text 10 would come before 9.
    set_sort_value(row, 0, static_cast<double>(db::listed_key(shown_[i])));
    // A total that isn't finite is shown as a dash and gets no sort value.
    if (std::isfinite(shown_[i].toplam)) set_sort_value(row, kSilinenlerToplamColumn, shown_[i].toplam);
    // Sorts by the stored time, not by the day-first text on screen, where 01.02.2025 would come
    // before 31.01.2025.
    set_sort_value(row, 5, QString::fromStdString(shown_[i].deleted_at));
    row->setTextAlignment(kSilinenlerToplamColumn, Qt::AlignRight | Qt::AlignVCenter);
    const QColor fill(color_hex(i % 2 == 0 ? Color::surface : Color::tree_alt));
    for (int c = 0; c < row->columnCount(); ++c) row->setBackground(c, fill);
  }
  resort(records_);
}

// Returns copies, so a command can keep working with them after a reload has replaced shown_. The
// bounds check keeps an index outside shown_ from being read.
std::vector<archive::ArchivedRecord> SilinenlerDialog::selected_records() const {
  std::vector<archive::ArchivedRecord> out;
  for (int i = 0; i < records_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = records_->topLevelItem(i);
    const auto at = static_cast<size_t>(item->data(0, kRecordIndexRole).toULongLong());
    if (item->isSelected() && at < shown_.size()) out.push_back(shown_[at]);
  }
  return out;
}

void open_silinenler(const Theme& theme, Prompter& prompter, QWidget* parent,
                     const config::AppConfig& cfg, const config::DbSettingsFile& dbf,
                     std::function<void()> on_change, SilinenlerDeps deps) {
  // exec blocks until the window closes, so the dialog can live on the stack and borrow theme and
  // prompter.
  SilinenlerDialog dialog(theme, prompter, parent, cfg, dbf, std::move(on_change), std::move(deps));
  dialog.exec();
}

}  // namespace qorvel::ui

/*
 * Builds the window of created invoices: a month list on the left, a table of trails on the right,
 * and a toolbar over both. Choosing a month loads its trails into shown_, fill_table turns them
 * into rows, and apply_search hides those that do not match and refreshes the totals. Rows do not
 * hold their trail but its index in shown_, so the table must be refilled whenever shown_ changes.
 * The actions take their trails from the visible, selected rows.
 */
#include "ui/dialogs/faturalar/faturalar_dialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/dialogs/faturalar/trail_rows.h"
#include "ui/theme/list_keys.h"
#include "ui/prompt/prompter.h"
#include "ui/theme/theme.h"
#include "ui/theme/sort_items.h"
#include "ui/theme/theme_widgets.h"
#include "util/numbers.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
// Both the label of the first month row and the value _on_month_select compares against, so the
// two cannot drift apart.
const char* kAll = "Tümü";
constexpr int kTrailIndexRole = Qt::UserRole + 1;  // the row's place in shown_, whatever the sort

// Used for the window's header: when the root cannot be determined, the error text stands in for
// the path and the window still opens.
QString trail_root_text(const archive::TrailStore& store) {
  try {
    return qs(store.trail_root().string());
  } catch (const std::exception& e) {
    return qs(e.what());
  }
}

}  // namespace

// Widgets are created first, then connected, and the first load comes last, because loading
// already writes to the table, the search filter and the totals label. store_ is built from
// deps_.folders since the deps argument has been moved from by then.
FaturalarDialog::FaturalarDialog(const Theme& theme, Prompter& prompter, QWidget* parent, config::AppConfig cfg,
                                 config::DbSettingsFile dbf, std::function<void()> on_change, FaturalarDeps deps)
    : QDialog(parent),
      theme_(theme),
      prompter_(prompter),
      cfg_(std::move(cfg)),
      dbf_(std::move(dbf)),
      on_change_(std::move(on_change)),
      deps_(std::move(deps)),
      store_(deps_.folders) {
  // Must come before any action can run, as the actions call these functions without checking
  // whether they are set.
  deps_.fill_defaults(theme_);
  auto* col = header_window_column(theme, this, QStringLiteral("ERP aktarımları"), QStringLiteral("Aktarımlar"),
                                   QStringLiteral("İzler: ") + trail_root_text(store_));
  // Comes before the cards are added to the column, which places the strip above them. It needs
  // the window layout that header_window_column has set up.
  build_toolbar(this);

  const int px = theme.space(Space::page_x);
  auto* cards = new QHBoxLayout();
  cards->setContentsMargins(px, theme.space(Space::page_y), px, theme.space(Space::page_y));
  cards->setSpacing(theme.space(Space::md));
  Card left = make_card(theme, this, QStringLiteral(" Aylar "));
  months_ = new QTreeWidget(left.frame);
  configure_tree(theme, months_);
  months_->setSelectionMode(QAbstractItemView::SingleSelection);
  set_tree_columns(months_, {{QStringLiteral("Ay"), 120}});
  months_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  months_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  months_->header()->setStretchLastSection(true);
  // Room for the 120 pixel column, the frame on both sides and a vertical scroll bar, so the
  // column is not cut when the bar appears; the horizontal bar is switched off.
  months_->setFixedWidth(120 + 2 * months_->frameWidth() + months_->verticalScrollBar()->sizeHint().width());
  left.body->addWidget(months_);
  Card right = make_card(theme, this, QStringLiteral(" ERP'ye aktarılanlar "));
  table_ = new QTreeWidget(right.frame);
  configure_tree(theme, table_);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  set_tree_columns(table_, fit_headings(theme, trail_columns()));
  make_sortable(table_);
  search_ = new QLineEdit(right.frame);
  search_->setPlaceholderText(QStringLiteral("Ara: fatura no, cari, ünvan, tarih… (Ctrl+F)"));
  search_->setClearButtonEnabled(true);
  search_->setToolTip(QStringLiteral("Listedeki satırları süzer (Ctrl+F)"));
  totals_ = new QLabel(right.frame);
  totals_->setFont(theme.ft(Type::caption));
  right.body->addWidget(search_);
  right.body->addWidget(table_);
  right.body->addWidget(totals_);
  // Clearing the field also lands here, with an empty text that shows all rows again.
  connect(search_, &QLineEdit::textChanged, this, [this] { apply_search(); });
  connect(table_, &QTreeWidget::itemSelectionChanged, this, [this] { update_totals(); });
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
  });
  cards->addWidget(left.frame, 0);
  cards->addWidget(right.frame, 1);
  col->addLayout(cards, 1);

  connect(months_, &QTreeWidget::currentItemChanged, this, [this] { _on_month_select(); });
  connect(table_, &QTreeWidget::itemDoubleClicked, this, [this] { _check(); });
  // Return is the main key and Enter the one on the number pad. The widget context limits both to
  // a focused table, so pressing them in the search field does not start a check.
  for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* enter = new QShortcut(QKeySequence(key), table_);
    enter->setContext(Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, [this] { _check(); });
  }
  select_first_on_arrow(table_);
  select_first_on_arrow(months_);
  // Measured after the toolbar and the cards are in the layout, otherwise their width would be
  // missing. A need of 1300 would raise both the opening width (1120) and the minimum width (720)
  // to 1300.
  const int need = layout()->minimumSize().width();  // every toolbar button whole
  place_window(theme, this, std::max(1120, need), 620, std::max(720, need), 420);
  _refresh();
}

void FaturalarDialog::build_toolbar(QWidget* parent) {
  QHBoxLayout* row = nullptr;
  QFrame* strip = make_toolbar_strip(theme_, parent, &row);
  // Collects the buttons in the order they are added; the tooltips below are assigned by that same
  // order.
  auto add = [&](QPushButton* b) {
    buttons_.push_back(b);
    b->setMinimumWidth(b->sizeHint().width());  // the window widens rather than cut a label
    row->addWidget(b);
  };
  add(secondary_button(strip, QStringLiteral("↻  Yenile"), [this] { _refresh(); }));
  // Undo deletes invoices from the ERP: it looks like what it does.
  add(danger_button(strip, QStringLiteral("↩  Geri al"), [this] { _undo(); }));
  add(secondary_button(strip, QStringLiteral("✓  Kontrol et"), [this] { _check(); }));
  add(secondary_button(strip, QStringLiteral("STOKHR düzelt (GR…)"), [this] { _repair_stokhr(); }));
  add(secondary_button(strip, QStringLiteral("🗑  İzi sil"), [this] { _delete_trails(); }));
  add(secondary_button(strip, QStringLiteral("📂  Klasörü aç"), [this] { _open_folder(); }));
  row->addStretch(1);
  add(danger_button(strip, QStringLiteral("⚠  DB'den önek ile sil (GR000…)"), [this] { _delete_by_prefix(); }));
  // One text per button, in the order of the add calls above. A button added or moved there needs
  // its text at the same place here, or the tooltips describe the wrong actions.
  const char* tips[] = {"Ayları ve izleri yeniden oku (F5)",
                        "Seçili faturaları Wolvox'tan sil ve bekleme kayıtlarının işaretlerini temizle",
                        "Seçili faturaları Wolvox kaydıyla karşılaştır (Enter)",
                        "Eski sürümlerin eksik yazdığı STOKHR çıkışlarını bul ve düzelt",
                        "Seçili izlerin dosyasını sil; Wolvox'a dokunulmaz",
                        "İz klasörünü dosya yöneticisinde aç",
                        "Numarası verilen önekle başlayan tüm faturaları Wolvox'tan sil (yönetici şifresi)"};
  for (size_t i = 0; i < buttons_.size() && i < std::size(tips); ++i) buttons_[i]->setToolTip(QString::fromUtf8(tips[i]));
  auto* refresh = new QShortcut(QKeySequence::Refresh, this);
  connect(refresh, &QShortcut::activated, this, [this] { _refresh(); });
  // The cast relies on the window's layout being a QVBoxLayout, so this can only be called once
  // that layout exists.
  static_cast<QVBoxLayout*>(layout())->addWidget(strip);
}

// Rebuilds the month list and selects a month, which drops the previous choice. When the months
// cannot be read, the list still gets its first row for all months.
void FaturalarDialog::_refresh() {
  std::vector<std::string> months;
  try {
    months = store_.list_months();
  } catch (const std::exception& e) {
    prompter_.error(this, QStringLiteral("İzler"), qs(e.what()));
  }
  // Signals stay off while the list is emptied and filled, so a change of the current row does not
  // load trails from a half-built list.
  months_->blockSignals(true);
  months_->clear();
  new QTreeWidgetItem(months_, {QString::fromUtf8(kAll)});
  for (const auto& m : months) new QTreeWidgetItem(months_, {qs(m)});
  months_->blockSignals(false);
  // Row 0 stands for all months, so the first real month is row 1. With two months there are three
  // rows and row 1 is chosen; with none, only row 0 is left to choose.
  months_->setCurrentItem(months_->topLevelItem(months_->topLevelItemCount() > 1 ? 1 : 0));
  _on_month_select();
}

// Empties shown_ before reading, so a failed read leaves an empty table and not the trails of the
// month before. The table is refilled in every case, because old rows would point into a list that
// has changed.
void FaturalarDialog::_on_month_select() {
  shown_.clear();
  if (const auto* item = months_->currentItem()) {
    const std::string month = item->text(0).toStdString();
    try {
      // No month given means the trails of all months.
      shown_ = store_.list_trails(month == kAll ? std::nullopt : std::optional<std::string>(month));
    } catch (const std::exception& e) {
      prompter_.error(this, QStringLiteral("İzler"), qs(e.what()));
    }
  }
  fill_table();
}

// Turns shown_ into rows. It expects trail_cells to return no more cells than trail_columns has
// entries, since the column list is indexed by cell.
void FaturalarDialog::fill_table() {
  table_->clear();
  const auto& columns = trail_columns();
  for (size_t i = 0; i < shown_.size(); ++i) {
    QStringList cells;
    for (const auto& c : trail_cells(shown_[i])) cells << qs(c);
    auto* row = new SortItem(cells);
    row->setData(0, kTrailIndexRole, static_cast<qulonglong>(i));
    // Sort values are set apart from the cell texts, so numbers sort by size: as text, 1000 would
    // come before 200.
    set_sort_value(row, 0, static_cast<double>(shown_[i].blftkodu));
    // A total that is not a finite number gets no sort value, as NaN has no place in an ordering.
    if (std::isfinite(shown_[i].toplam)) set_sort_value(row, 4, shown_[i].toplam);
    set_sort_value(row, 5, qs(shown_[i].created_at));
    // Undone and stale trails look the same here, but the totals leave out only the undone ones.
    const bool undone = shown_[i].undone || shown_[i].stale;
    const Color fill = undone ? Color::danger_bg : (i % 2 == 0 ? Color::surface : Color::tree_alt);
    for (int c = 0; c < cells.size(); ++c) {
      row->setTextAlignment(c, columns[static_cast<size_t>(c)].align | Qt::AlignVCenter);
      row->setBackground(c, color(fill));
      row->setForeground(c, color(undone ? Color::danger : Color::text));
    }
    table_->addTopLevelItem(row);
  }
  // New rows arrive in the order of shown_, so the chosen sort is applied again. The search
  // follows because new rows start out visible; it also updates the totals.
  resort(table_);
  apply_search();
}

// Hides the rows in which no column contains the search text; an empty text matches every row. The
// rows stay in the table, so nothing is read again.
void FaturalarDialog::apply_search() {
  const QString needle = search_->text().trimmed();
  for (int i = 0; i < table_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = table_->topLevelItem(i);
    bool match = needle.isEmpty();
    for (int c = 0; !match && c < item->columnCount(); ++c) match = turkish_contains(item->text(c), needle);
    item->setHidden(!match);
    // A hidden row must not stay selected, or it would come back as part of the selection once the
    // search is cleared, unnoticed by the user.
    if (!match) item->setSelected(false);
  }
  update_totals();
}

void FaturalarDialog::update_totals() {
  // Undone invoices are no longer in the books.
  const auto money = [](const std::vector<archive::InvoiceTrail>& trails) {
    double sum = 0.0;
    for (const auto& t : trails)
      if (std::isfinite(t.toplam) && !t.undone) sum += t.toplam;
    return qs(util::format_money(sum));
  };
  // The count includes undone invoices while the sum does not: with totals of 100 and 50, the
  // second undone, the line says 2 invoices and 100.
  const auto shown = visible_trails(false);
  QString text = QStringLiteral("%1 fatura · Toplam %2 ₺ (geri alınanlar hariç)").arg(shown.size()).arg(money(shown));
  const auto chosen = selected_trails();
  if (!chosen.empty()) text += QStringLiteral("   ·   Seçili: %1 · %2 ₺").arg(chosen.size()).arg(money(chosen));
  totals_->setText(text);
}

// Returns copies in the order on screen, so callers may reload the table while working through
// them. Hidden rows are left out in either mode.
std::vector<archive::InvoiceTrail> FaturalarDialog::visible_trails(bool selected_only) const {
  std::vector<archive::InvoiceTrail> out;
  for (int i = 0; i < table_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = table_->topLevelItem(i);
    if (item->isHidden() || (selected_only && !item->isSelected())) continue;
    // The index comes from the row's own data because the row's position no longer matches shown_
    // once the table is sorted.
    const auto at = static_cast<size_t>(item->data(0, kTrailIndexRole).toULongLong());
    if (at < shown_.size()) out.push_back(shown_[at]);
  }
  return out;
}

std::vector<archive::InvoiceTrail> FaturalarDialog::selected_trails() const { return visible_trails(true); }

// Cancelling or leaving the field blank ends quietly; a prefix that usable_prefix turns down gets
// a warning. All three return no value, so callers simply stop. Otherwise they get the prefix as
// usable_prefix returns it, not the text as typed.
std::optional<std::string> FaturalarDialog::ask_prefix(const QString& title, const QString& label,
                                                       const QString& initial) {
  const std::optional<QString> entered = prompter_.ask_text(this, title, label, initial);
  if (!entered || entered->trimmed().isEmpty()) return std::nullopt;
  auto prefix = invoice::usable_prefix(entered->toStdString());
  if (!prefix) prompter_.warning(this, QStringLiteral("Önek"), QStringLiteral("Çok kısa önek (>=2 karakter)."));
  return prefix;
}

// Tells the window's owner that something changed; the callback may be empty.
void FaturalarDialog::changed() {
  if (on_change_) on_change_();
}

}  // namespace qorvel::ui

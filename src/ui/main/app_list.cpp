// The pending list of the main window: loading, filtering, filling and the
// selection that drives the transfer button and the detail pane.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <exception>

#include "db/bekleme.h"
#include "db/bekleme_filter.h"
#include "db/engine_errors.h"
#include "ui/main/app.h"
#include "ui/main/check_column.h"
#include "ui/main/detail_controller.h"
#include "ui/main/demo_data.h"
#include "ui/main/detail_pane.h"
#include "ui/main/list_status.h"
#include "ui/main/main_toolbar.h"
#include "ui/main/pending_rows.h"
#include "ui/prompt/prompter.h"
#include "ui/theme/sort_items.h"
#include "ui/theme/theme_widgets.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Reads the settings again and then fills the list from one of two sources. Demo mode shows the
// demo rows and asks no database. Otherwise the settings file must be readable and the recorder
// filter settled before the client is asked for the records. When that fails, the window switches
// to demo mode and says why. A given select_blkodu is selected again after a successful load or in
// demo mode, but not on the early returns.
void QorvelApp::_refresh_list(std::optional<int64_t> select_blkodu) {
  _reload_db_config();
  if (demo_mode_) {
    show_demo_rows();
    _set_status(QStringLiteral("Demo veri gösteriliyor"), Tone::warning);
    if (select_blkodu) _reselect_bekleme(*select_blkodu);
    return;
  }
  if (_report_unreadable_settings(false)) {
    // Empties the list, so records loaded under earlier settings do not stay on view as if they
    // were current.
    _load_rows({});
    return;
  }
  if (!_ensure_bekleme_filter()) return;
  _set_status(QStringLiteral("Bekleme listesi yükleniyor…"));
  std::vector<db::BeklemeRow> loaded;
  try {
    // Owns a client made for this refresh alone and releases it at the end of the block. A client
    // lent by a running command is used but not freed.
    std::unique_ptr<db::BeklemeClient> own;
    db::BeklemeClient* client = command_client_;
    if (!client) {
      own = deps_.bekleme_client(cfg_, dbf_);
      client = own.get();
    }
    loaded = client->list_bekleme();
    _enter_demo(false);
  } catch (const std::exception& e) {
    set_rows({});
    _enter_demo(true);
    show_demo_rows();
    const std::optional<db::EngineCause> known = db::engine_error_cause(e.what());
    const QString cause = known ? qs(known->cause) : QStringLiteral("Bağlantı hatası");
    _set_status(cause + QStringLiteral(" — demo gösteriliyor"), Tone::error);
    const std::string source = dbf_.bekleme_source();
    // Shown last, when the demo rows and the status line are already in place behind the box.
    prompter_->warning(this, QStringLiteral("Bağlantı"),
                       QStringLiteral("Bekleme listesi alınamadı (%1).\n\nAyar dosyası:\n%2\n\n%3\n\n"
                                      "Demo veri yüklendi. Ayarlar → DB kontrol ile deneyin.")
                           .arg(qs(source.empty() ? "tanımsız" : source),
                                qs(dbf_.path.string()), qs(e.what())));
    return;
  }
  // Counted first, because the move in the next line leaves the vector without dependable
  // contents.
  const size_t count = loaded.size();
  _load_rows(std::move(loaded));
  _set_status(QStringLiteral("DB OK · %1 kayıt · %2 · JSON")
                  .arg(count)
                  .arg(qs(source_description(dbf_))),
              Tone::success);
  if (select_blkodu) _reselect_bekleme(*select_blkodu);
}

// Returns true when the list may be queried: either no choice is needed, or one was made and
// saved. On false the caller stops, and the user has already been told the reason.
bool QorvelApp::_ensure_bekleme_filter() {
  if (!db::needs_kaydeden_prompt(dbf_)) return true;
  std::vector<std::string> choices;
  try {
    choices = db::list_kaydeden_choices(cfg_, dbf_);
  } catch (const std::exception& e) {
    prompter_->error(this, QStringLiteral("Kaydeden"),
                     QStringLiteral("Şube ayarı boş; kaydeden seçmek için bağlantı gerekir.\n\n") +
                         qs(e.what()));
    _load_rows({});
    _set_status(QStringLiteral("Kaydeden seçilemedi — bağlantı hatası"), Tone::error);
    return false;
  }
  std::string preselect = db::active_kaydeden_filter(dbf_);
  // Without a saved filter, the recorder from the invoice settings, if there are any, is offered
  // as the starting choice.
  if (preselect.empty() && dbf_.invoice) preselect = dbf_.invoice->kaydeden;
  const std::optional<std::string> answer =
      kaydeden_prompt_ ? kaydeden_prompt_(choices, preselect) : std::nullopt;
  if (!answer || util::trim(*answer).empty()) {
    _load_rows({});
    _set_status(QStringLiteral("Kaydeden seçilmedi — liste boş"), Tone::warning);
    return false;
  }
  try {
    db::save_kaydeden_filter_text(*answer, deps_.env);
  } catch (const std::exception& e) {
    prompter_->error(this, QStringLiteral("Kaydeden"),
                     QStringLiteral("Filtre kaydedilemedi:\n") + qs(e.what()));
    // The rows already shown stay here, unlike in the two refusals above, which empty the list.
    return false;
  }
  _reload_db_config();
  return true;
}

// Replaces the records and everything derived from them, but not the tree, which keeps its old
// items until _fill_tree runs. Until then filtered_ is empty, so _selected_indices skips those
// items and cannot reach into the new rows by mistake.
void QorvelApp::set_rows(std::vector<db::BeklemeRow> rows) {
  if (demo_banner_) demo_banner_->hide();
  rows_ = std::move(rows);
  filtered_.clear();  // positions into the rows just dropped
  search_keys_ = search_keys(rows_);
  row_views_.clear();
  row_views_.reserve(rows_.size());
  for (const db::BeklemeRow& row : rows_) row_views_.push_back(pending_row_view(row));
}

void QorvelApp::_load_rows(std::vector<db::BeklemeRow> rows) {
  set_rows(std::move(rows));
  _apply_filter();
}

void QorvelApp::_apply_filter() {
  // The tree is null until build_panes has made it.
  if (!tree_) return;
  FilterResult result =
      filter_rows(search_keys_, search_->text().toStdString(), hide_invoiced_->isChecked());
  filtered_ = std::move(result.shown);
  filter_info_->setText(qs(result.label));
  _fill_tree();
}

std::vector<db::BeklemeRow> QorvelApp::filtered() const {
  std::vector<db::BeklemeRow> out;
  out.reserve(filtered_.size());
  for (size_t i : filtered_) out.push_back(rows_[i]);
  return out;
}

void QorvelApp::_fill_tree() {
  {
    // Clearing the tree would otherwise report a changed selection and run _on_select on a
    // half-built list. The three calls after the block do that work once instead.
    const QSignalBlocker block(tree_);
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(filtered_.size()));
    // Each item carries its position in filtered_, not in rows_. With filtered_ = {2, 5, 7} the
    // second item carries 1 and shows row 5, and it keeps that number wherever sorting moves it.
    for (size_t pos = 0; pos < filtered_.size(); ++pos) items.append(pending_item(row_views_[filtered_[pos]], pos));
    tree_->addTopLevelItems(items);
    resort(tree_);
    tree_->setUpdatesEnabled(true);
  }
  _clear_detail();
  _sync_check_column();
  _update_selection_info();
}
// Goes from item to position to row: for filtered_ = {2, 5, 7}, a selected item with position 1
// gives 5. If sorting has put the item with position 2 above it and both are selected, the result
// is {7, 5}.
std::vector<size_t> QorvelApp::_selected_indices() const {
  std::vector<size_t> out;
  if (!tree_) return out;
  // In the order the list shows them, which a heading click may have changed.
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = tree_->topLevelItem(i);
    const size_t pos = pending_item_position(item);
    // Also skips an item whose position lies beyond filtered_, as happens between set_rows and the
    // next _fill_tree.
    if (!item->isSelected() || pos >= filtered_.size()) continue;
    const size_t row = filtered_[pos];
    if (row < rows_.size()) out.push_back(row);
  }
  return out;
}

std::vector<db::BeklemeRow> QorvelApp::_selected_rows() const {
  std::vector<db::BeklemeRow> out;
  for (size_t i : _selected_indices()) out.push_back(rows_[i]);
  return out;
}

std::optional<db::BeklemeRow> QorvelApp::_selected_row() const {
  const auto selected = _selected_indices();
  if (selected.empty()) return std::nullopt;
  return rows_[selected.front()];
}

void QorvelApp::_sync_check_column() { checks_->sync(); }
void QorvelApp::_update_selection_info() {
  const int n = static_cast<int>(_selected_indices().size());
  double total = 0.0;
  // Adds up the selected records only, so the total changes with the selection and not with the
  // filter alone.
  for (size_t i : _selected_indices()) total += rows_[i].toplam;
  sel_info_->setText(n > 0 ? QStringLiteral("Seçili: %1 · %2 ₺").arg(n).arg(qs(util::format_money(total)))
                           : QStringLiteral("Seçili: 0"));
  set_label_color(sel_info_, n > 0 ? Color::text : Color::text_muted);
  _update_invoice_button();
}

void QorvelApp::_select_all_filtered() {
  // The tree holds only the rows that passed the filter, so hidden records are not selected.
  tree_->selectAll();
}

void QorvelApp::_clear_selection() { tree_->clearSelection(); }

void QorvelApp::_clear_detail() { detail_ctl_->clear(); }

void QorvelApp::_on_select() {
  _sync_check_column();
  _update_selection_info();
  const auto selected = _selected_indices();
  // An empty selection updates the check column, the total and the button, but leaves the detail
  // pane as it was.
  if (selected.empty()) return;
  // With several rows selected the pane gets the topmost one, together with the count.
  detail_ctl_->show_row(rows_[selected.front()], selected.size());
}
// Finds the record by its key, since a reload may have changed its position, and selects it alone.
void QorvelApp::_reselect_bekleme(int64_t blkodu) {
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree_->topLevelItem(i);
    if (pending_item_key(item) != blkodu) continue;
    {
      // Each of the three calls can change the selection; with signals blocked, _on_select runs
      // once, below, on the final state.
      const QSignalBlocker block(tree_);
      tree_->clearSelection();
      item->setSelected(true);
      tree_->setCurrentItem(item);
    }
    tree_->scrollToItem(item);
    tree_->setFocus();
    _on_select();
    return;
  }
  // The record is not in the tree; it may be gone from the load or hidden by the filter. The pane
  // is cleared first, and then the controller gets the key, as there is no row to show.
  _clear_detail();
  detail_ctl_->fill_partial_transfers(blkodu);
}

}  // namespace qorvel::ui

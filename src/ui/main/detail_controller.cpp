/*
 * Fills the detail pane for one record and keeps its product selection, stock marks and history in
 * step. show_row() reads the record again, parses its products, fills the tree and asks the stock
 * worker for shortages; the answer comes back later through the event loop and only recolours the
 * rows. Showing or clearing a record raises generation_, which is how a late answer is recognised.
 * Tree rows and products_ share the same order, so a row's position is its index in the list.
 * Before a transfer, confirm_stok_yine_de() runs its own direct stock query instead of relying on
 * the colours.
 */
#include "ui/main/detail_controller.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <QTreeWidget>
#include <exception>
#include <iostream>

#include "db/bekleme.h"
#include "ui/main/app.h"
#include "ui/main/check_column.h"
#include "ui/main/detail_pane.h"
#include "ui/main/detail_rules.h"
#include "ui/main/pending_rows.h"
#include "ui/prompt/prompter.h"
#include "ui/transfer/stok_uyari_dialog.h"
#include "ui/transfer/stok_uyari_rows.h"
#include "ui/theme/theme_widgets.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::string cut(const std::string& s, size_t n) { return util::utf8_left(s, n); }

}  // namespace

DetailController::DetailController(QorvelApp& app, DetailPane& pane)
    : QObject(&app),
      app_(app),
      pane_(pane),
      stok_worker_([this](StockWorker::Answer answer) {
        // The queued call moves the answer onto this object's thread, where widgets may be
        // touched. With this object as context, a call still waiting when the controller is
        // destroyed is dropped.
        QMetaObject::invokeMethod(
            this, [this, answer = std::move(answer)] { apply_stok_answer(answer); }, Qt::QueuedConnection);
      }) {
  product_checks_ = new CheckColumn(pane_.product_tree);
  connect(pane_.product_tree, &QTreeWidget::itemSelectionChanged, this,
          [this] { on_product_select(); });
  connect(pane_.products_all, &QPushButton::clicked, this, [this] { select_all_products(); });
  connect(pane_.products_clear, &QPushButton::clicked, this, [this] { clear_product_selection(); });
  connect(pane_.partial_tree, &QTreeWidget::itemDoubleClicked, this,
          [this] { show_partial_transfer_detail(); });
}

DetailController::~DetailController() = default;

void DetailController::forget_connections() {
  // The keeping goes before the client it came from; the same order is used after a failed read.
  reader_.keeping.reset();
  reader_.client.reset();
  stok_worker_.forget();
}

void DetailController::ensure_detail(db::BeklemeRow& row) {
  if (app_.demo_mode()) return;
  // A kept connection that broke since (the server restarted) gets one fresh try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Decides whether a failure earns a second try. A kept client that fails is dropped and
    // attempt 1 builds a new one; a client built in this same pass that fails ends the loop, so an
    // unreachable server is not tried twice on a first read.
    const bool was_kept = reader_.client != nullptr;
    try {
      if (!reader_.client) {
        reader_.client = app_.deps().bekleme_client(app_.cfg(), app_.dbf());
        reader_.keeping = reader_.client->keep_connection();
      }
      const auto fresh = reader_.client->get_bekleme(row.blkodu);
      if (reader_.keeping) reader_.keeping->end_transaction();  // nothing held open between clicks
      // Only these two fields are refreshed; the others keep the values from the list. A record no
      // longer found leaves the row as it was listed.
      if (fresh) {
        row.dataset = fresh->dataset;
        row.genel_blob = fresh->genel_blob;
      }
      return;
    } catch (const std::exception&) {
      // The listed copy stays; the transfer reads the record again anyway.
      reader_.keeping.reset();
      reader_.client.reset();
      if (!was_kept) return;
    }
  }
}

void DetailController::show_row(const db::BeklemeRow& listed, size_t selected_records) {
  db::BeklemeRow row = listed;
  ensure_detail(row);
  std::vector<parser::BeklemeProduct> products;
  try {
    products = parser::parse_dataset(row.dataset);
  } catch (const std::exception& e) {
    // Emptying the pane keeps the previous record's products from standing beside a newly selected
    // record.
    clear();
    app_._set_status(qs(cut("Ürün listesi okunamadı: " + std::string(e.what()), 180)), Tone::error);
    return;
  }
  // Raised only once parsing has worked, and before the new stock check is asked for, so that the
  // check carries the new number and older answers no longer match.
  ++generation_;
  row_ = row;
  set_chip(pane_.chip_cari, qs(cari_chip_text(row)), false);
  set_chip(pane_.chip_toplam, qs(util::format_money(row.toplam) + " ₺"), false);
  set_chip(pane_.chip_urun, QString::number(products.size()), products.empty());

  products_ = std::move(products);
  // Must come before fill_products(), which colours from these keys; otherwise the last record's
  // shortages could mark this one's products.
  shortage_keys_.clear();
  fill_products();

  if (stok_kontrol_acik() && !products_.empty()) refresh_stok_highlight();
  set_text_widget_text(pane_.note, qs(receipt_note_text(row)));
  fill_partial_transfers(row.blkodu);
  // A stock answer is queued and so handled after this line; its warning may then replace this
  // text.
  app_._set_status(qs(selection_status_text(selected_records, row.blkodu, products_.size())),
                   Tone::success);
}

void DetailController::fill_products() {
  QTreeWidget* tree = pane_.product_tree;
  {
    // Without the blocker, clearing a tree with selected rows would run on_product_select() while
    // the tree and products_ disagree. The check cells and the selection label are therefore
    // updated by hand once the rows are in.
    const QSignalBlocker block(tree);
    tree->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(products_.size()));
    for (size_t i = 0; i < products_.size(); ++i) {
      const auto cells = product_cells(products_[i]);
      auto* item = new QTreeWidgetItem();
      for (int c = 0; c < kProductColumnCount; ++c) {
        item->setText(c, qs(cells[static_cast<size_t>(c)]));
        // Column 0 is centred, columns 1 to 3 are left-aligned and those from 4 on are
        // right-aligned.
        const Qt::Alignment align = c == 0 ? Qt::AlignHCenter : c >= 4 ? Qt::AlignRight : Qt::AlignLeft;
        item->setTextAlignment(c, align | Qt::AlignVCenter);
      }
      // The key is the product's index, so the third product gets "p2".
      item->setData(0, Qt::UserRole, QStringLiteral("p%1").arg(i));
      items.append(item);
    }
    tree->addTopLevelItems(items);
  }
  recolour_products();
  product_checks_->sync();
  update_product_selection_info();
}

void DetailController::recolour_products() {
  QTreeWidget* tree = pane_.product_tree;
  // The shorter of the two lengths bounds the loop, so neither the tree nor the list is read past
  // its end.
  const int n = std::min(tree->topLevelItemCount(), static_cast<int>(products_.size()));
  for (int i = 0; i < n; ++i) {
    const auto& p = products_[static_cast<size_t>(i)];
    const bool short_of_stock = invoice::product_has_shortage(p, shortage_keys_);
    const ProductRowLook look =
        product_row_look(static_cast<size_t>(i), parser::product_line_total(p), short_of_stock);
    QTreeWidgetItem* item = tree->topLevelItem(i);
    for (int c = 0; c < kProductColumnCount; ++c) {
      item->setBackground(c, color(look.fill));
      item->setForeground(c, color(look.text));
    }
  }
}

void DetailController::clear() {
  // Makes the answer to a check still under way stale, so it cannot colour or report on an emptied
  // pane.
  ++generation_;
  row_.reset();
  products_.clear();
  shortage_keys_.clear();
  events_.clear();
  {
    // Keeps the selection signal quiet while the tree empties; the label is refreshed once below.
    const QSignalBlocker block(pane_.product_tree);
    clear_detail_pane(pane_);
  }
  update_product_selection_info();
}

void DetailController::fill_partial_transfers(int64_t blkodu) {
  pane_.partial_tree->clear();
  events_.clear();
  try {
    const config::ConfigEnv& env = app_.deps().env;
    archive::PartialHistory history(archive::RecordFolders{env.app_folder(), env.executable_dir});
    events_ = history.load_partial_transfers(blkodu);
  } catch (const std::exception& e) {
    std::cout << "Parçalı geçmiş okunamadı BLKODU=" << blkodu << ": " << e.what() << std::endl;
    // A history that cannot be read is treated as an empty one, so the rest of the pane still
    // fills.
    events_.clear();
  }
  // Reversed before the rows are built, because each row stores its index into events_ in this
  // final order and a double click looks the event up by it.
  std::reverse(events_.begin(), events_.end());
  for (size_t i = 0; i < events_.size(); ++i) {
    const auto cells = partial_history_cells(events_[i]);
    auto* item = new QTreeWidgetItem(pane_.partial_tree);
    for (int c = 0; c < 5; ++c) {
      item->setText(c, qs(cells[static_cast<size_t>(c)]));
      item->setTextAlignment(c, (c >= 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
  }
  show_history_card(pane_, !events_.empty());
}

void DetailController::show_partial_transfer_detail() {
  const auto selected = pane_.partial_tree->selectedItems();
  if (selected.isEmpty()) return;
  const qulonglong index = selected.front()->data(0, Qt::UserRole).toULongLong();
  if (index >= events_.size()) return;
  app_.prompter().info(&app_, QStringLiteral("Parçalanmış aktarım"),
                       qs(partial_transfer_detail_text(events_[index])));
}

std::vector<parser::BeklemeProduct> DetailController::selected_products() const {
  std::vector<parser::BeklemeProduct> out;
  QTreeWidget* tree = pane_.product_tree;
  const int n = std::min(tree->topLevelItemCount(), static_cast<int>(products_.size()));
  // Walks the rows from top to bottom, so the result follows list order and not the order of
  // clicking.
  for (int i = 0; i < n; ++i) {
    if (tree->topLevelItem(i)->isSelected()) out.push_back(products_[static_cast<size_t>(i)]);
  }
  return out;
}

double DetailController::selected_products_kdv_dahil() const {
  // The pane's record counts only while the main window still has a selected row; otherwise the
  // calculation is given no record.
  const std::optional<db::BeklemeRow> row = app_._selected_row() ? row_ : std::nullopt;
  // The ui:: prefix is needed: the member of the same name would hide the free function.
  return ui::selected_products_kdv_dahil(row, products_, selected_products());
}

void DetailController::select_all_products() { pane_.product_tree->selectAll(); }

void DetailController::clear_product_selection() { pane_.product_tree->clearSelection(); }

// Runs for every selection change, whether from a check cell, the heading or the two buttons, so
// none of those has to refresh the label itself.
void DetailController::on_product_select() {
  product_checks_->sync();
  update_product_selection_info();
}

void DetailController::update_product_selection_info() {
  const size_t selected = selected_products().size();
  const double total = selected > 0 ? selected_products_kdv_dahil() : 0.0;
  const SelectionLabel label = product_selection_label(selected, products_.size(), total);
  pane_.prod_sel_info->setText(qs(label.text));
  set_label_color(pane_.prod_sel_info, label.active ? Color::primary : Color::text_muted);
  QPushButton* button = pane_.products_transfer;
  button->setText(qs(product_transfer_text(selected)));
  // Measured after the text is set, so the minimum width follows the current caption.
  button->setMinimumWidth(button->sizeHint().width());
}

bool DetailController::stok_kontrol_acik() const {
  // Missing invoice settings count as the check being off.
  return app_.dbf().invoice && app_.dbf().invoice->stok_kontrol;
}

std::vector<invoice::StokYetersizlik> DetailController::query_stok_shortages(
    const std::vector<parser::BeklemeProduct>& products) {
  try {
    auto client = app_.deps().erp_client(app_.cfg(), app_.dbf());
    std::unique_ptr<db::Connection> con = client->connect();
    std::vector<invoice::StokYetersizlik> result;
    try {
      result = invoice::check_stok_yeterli(*client, *con, products);
    } catch (...) {
      // Closes the connection on the failing path too, then passes the error to the outer handler,
      // which turns it into a status warning and an empty result.
      con->close();
      throw;
    }
    con->close();
    return result;
  } catch (const std::exception& e) {
    app_._set_status(qs(cut("Stok kontrolü atlandı: " + std::string(e.what()), 160)), Tone::warning);
    return {};
  }
}

bool DetailController::confirm_stok_yine_de(const std::vector<parser::BeklemeProduct>& products,
                                            const std::vector<db::BeklemeRow>& records) {
  if (!stok_kontrol_acik()) return true;
  const auto shortages = query_stok_shortages(products);
  // One record: its products are the ones given (maybe a subset of its list).
  std::vector<std::vector<parser::BeklemeProduct>> lists;
  for (const auto& r : records)
    lists.push_back(records.size() == 1 ? products : parser::parse_dataset(r.dataset));
  std::vector<StokSale> sales;
  // Each entry points into records and lists, so lists is filled completely first; growing it
  // afterwards could move its elements and leave the pointers dangling.
  for (size_t i = 0; i < records.size(); ++i) sales.push_back({&records[i], &lists[i]});
  return ask_stok_yine_de_aktar(&app_, app_.theme(), shortages,
                                records.empty() ? std::vector<std::string>{} : shortage_sales(shortages, sales));
}

void DetailController::refresh_stok_highlight() {
  if (!stok_kontrol_acik() || products_.empty()) return;
  // The worker builds its client from copies: the window's settings stay on this thread.
  auto make = [make = app_.deps().erp_client, cfg = app_.cfg(), dbf = app_.dbf()] { return make(cfg, dbf); };
  // The current number travels with the request and comes back in the answer for comparison.
  stok_worker_.check(generation_, products_, std::move(make));
}

void DetailController::apply_stok_answer(const StockWorker::Answer& answer) {
  // Counted before the test below, so discarded and failed answers are included.
  ++stok_answers_;
  // For example, a check asked under 7 is ignored once another record has raised the number to 8.
  // Switching the check off in the meantime discards the answer as well.
  if (answer.generation != generation_ || !stok_kontrol_acik()) return;  // the pane moved on
  if (answer.error) {
    app_._set_status(qs(cut("Stok kontrolü atlandı: " + *answer.error, 160)), Tone::warning);
    return;
  }
  // An answer without shortages also passes through here, so the rows are recoloured with no
  // marks. Recolouring leaves the items in place, and with them the user's selection.
  shortage_keys_ = invoice::shortage_match_keys(answer.shortages);
  recolour_products();
  if (!answer.shortages.empty()) {
    app_._set_status(QStringLiteral("⚠ %1 üründe stok yetersiz (kırmızı) — yine de aktarılabilir")
                         .arg(answer.shortages.size()),
                     Tone::warning);
  }
}

}  // namespace qorvel::ui

#pragma once
// The detail pane of the main window: the first selected record read again,
// its products with their own check column and stock marks, its receipt note
// and its partial-transfer history.
#include <QObject>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/partial_transfers.h"
#include "db/bekleme.h"
#include "db/rows.h"
#include "invoice/stok_kontrol.h"
#include "parser/dataset.h"
#include "ui/main/stock_worker.h"

namespace qorvel::ui {

class CheckColumn;
class QorvelApp;
struct DetailPane;

class DetailController final : public QObject {
  Q_OBJECT

 public:
  DetailController(QorvelApp& app, DetailPane& pane);
  ~DetailController() override;

  // Fills the pane with `row` read again from the database (`selected_records`
  // only words the status line).
  void show_row(const db::BeklemeRow& row, size_t selected_records);
  void clear();
  void fill_partial_transfers(int64_t blkodu);
  void show_partial_transfer_detail();

  // The record in the pane as read again (absent when the pane is clear).
  const std::optional<db::BeklemeRow>& row() const { return row_; }
  const std::vector<parser::BeklemeProduct>& products() const { return products_; }
  const std::set<std::string>& shortage_keys() const { return shortage_keys_; }
  const std::vector<archive::PartialTransferEvent>& partial_events() const { return events_; }

  std::vector<parser::BeklemeProduct> selected_products() const;
  double selected_products_kdv_dahil() const;
  void select_all_products();
  void clear_product_selection();

  // Stock shortages of the products; on failure a warning status and none.
  std::vector<invoice::StokYetersizlik> query_stok_shortages(
      const std::vector<parser::BeklemeProduct>& products);
  bool stok_kontrol_acik() const;
  // Before a transfer: true when the stock check is off, finds nothing or
  // fails (warning status), else the answer of the stock warning window.
  // `records`: the sales the products come from, named beside each shortage.
  bool confirm_stok_yine_de(const std::vector<parser::BeklemeProduct>& products,
                            const std::vector<db::BeklemeRow>& records = {});
  // Asks the stock worker about the pane's products; the shortage colours
  // follow when its answer arrives. An answer for contents since replaced
  // does nothing.
  void refresh_stok_highlight();
  // Checks answered so far (asked ones whose answer came, used or not).
  uint64_t stok_answers() const { return stok_answers_; }
  // The settings changed: the connections kept for the pane are let go.
  void forget_connections();

 private:
  void ensure_detail(db::BeklemeRow& row);
  void apply_stok_answer(const StockWorker::Answer& answer);
  void fill_products();
  void recolour_products();
  void on_product_select();
  void update_product_selection_info();

  QorvelApp& app_;
  DetailPane& pane_;
  CheckColumn* product_checks_ = nullptr;
  std::optional<db::BeklemeRow> row_;
  std::vector<parser::BeklemeProduct> products_;
  std::set<std::string> shortage_keys_;
  std::vector<archive::PartialTransferEvent> events_;  // newest first
  uint64_t generation_ = 0;
  uint64_t stok_answers_ = 0;
  // The re-read's client, its connection kept from one click to the next.
  struct Reader {
    std::unique_ptr<db::BeklemeClient> client;
    std::unique_ptr<db::ConnectionKeeper::Keeping> keeping;  // ends before its client
  } reader_;
  StockWorker stok_worker_;  // last: stopped before the rest goes
};

}  // namespace qorvel::ui

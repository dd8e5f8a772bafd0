#pragma once
// How the detail pane shows a record: product cells and colours, the product
// selection label and total, the receipt note, the partial-transfer history
// and the status line of a selection.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "archive/partial_transfers.h"
#include "db/rows.h"
#include "parser/dataset.h"

namespace qorvel::ui {

inline constexpr int kProductColumnCount = 7;

// "1.0", "2.5", "20.0": shortest exact text, always with a decimal point.
std::string plain_number_text(double v);

// sec, rec, kod, ad, miktar, kdv, tutar; check cell "☐".
std::array<std::string, kProductColumnCount> product_cells(const parser::BeklemeProduct& p);

struct SelectionLabel {
  std::string text;
  bool active = false;  // primary colour; muted otherwise
};
// "Seçili: n/total  ·  KDV dahil 1.240,50 ₺", "Seçili: 0/3", "Seçili: 0".
SelectionLabel product_selection_label(size_t selected, size_t total, double kdv_dahil);
// "⬆  Aktar (n)" or "⬆  Aktar".
std::string product_transfer_text(size_t selected);

// VAT-inclusive total of the selected products under the record's document
// discount (detected from the listed total, all products and the general
// blob); without a record, the rounded sum of their line totals.
double selected_products_kdv_dahil(const std::optional<db::BeklemeRow>& row,
                                   const std::vector<parser::BeklemeProduct>& all_products,
                                   const std::vector<parser::BeklemeProduct>& selected);

// "AK02149 — Örnek Müşteri A.Ş."; "—" for an empty title.
std::string cari_chip_text(const db::BeklemeRow& row);
// "Fatura no: …" first when invoiced by number, then the note or "(aktarılmadı)".
std::string receipt_note_text(const db::BeklemeRow& row);
// "{n} kayıt seçili · BLKODU {b}" or "Seçili: BLKODU {b} · {count} ürün".
std::string selection_status_text(size_t selected_records, int64_t blkodu, size_t products);

// zaman, fatura, urun, tutar, kalan.
std::array<std::string, 5> partial_history_cells(const archive::PartialTransferEvent& e);
// The information box of one history event.
std::string partial_transfer_detail_text(const archive::PartialTransferEvent& e);

}  // namespace qorvel::ui

#pragma once
// How a pending record shows in the list: cell texts and row colours; the
// invoiced test, state text and filter come from the transfer layer.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "db/rows.h"
#include "transfer/pending_state.h"
#include "ui/theme/theme_colors.h"

namespace qorvel::ui {

using transfer::durum_text;
using transfer::FATURA_NOTE_PREFIX;
using transfer::filter_rows;
using transfer::FilterResult;
using transfer::is_invoiced;
using transfer::NOT_INVOICED_LABEL;
using transfer::search_key;
using transfer::search_keys;
using transfer::SearchKey;

inline constexpr const char* CHECK_ON = "☑";
inline constexpr const char* CHECK_OFF = "☐";

enum class PendingColumn { sec, blkodu, bekleme_adi, carikodu, unvani, toplam, sube, durum };
inline constexpr int kPendingColumnCount = 8;

struct ColumnDef {
  const char* key;
  const char* heading;
  int width;
  bool fixed;
  bool right_aligned;  // else left, or centred for the check column
  int least = 0;            // a name that gives up room on a narrow pane, elided
  bool fit_content = false;  // an amount: never cut
};
const std::array<ColumnDef, kPendingColumnCount>& pending_columns();

// Texts of a row, check cell "☐".
std::array<std::string, kPendingColumnCount> pending_cells(const db::BeklemeRow& row);

// Row marks: branch fill (MANISA, TRG, other) or the stripe by position in
// the shown list; muted text when the record has no product list.
struct RowLook {
  Color fill = Color::surface;
  bool muted = false;
};
RowLook pending_row_look(const db::BeklemeRow& row, size_t position);

// Product rows: shortage colours, else the highlight when the line total is
// not zero, else the stripe by position.
struct ProductRowLook {
  Color fill = Color::surface;
  Color text = Color::text;
};
ProductRowLook product_row_look(size_t position, double line_total, bool short_of_stock);

}  // namespace qorvel::ui

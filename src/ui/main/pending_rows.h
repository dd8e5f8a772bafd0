#pragma once
// How a pending record shows in the list: invoiced test, status text, cell
// texts, row colours, and the search / hide-invoiced filter.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "db/rows.h"
#include "ui/theme/theme_colors.h"

namespace qorvel::ui {

inline constexpr const char* FATURA_NOTE_PREFIX = "faturalandı";
inline constexpr const char* NOT_INVOICED_LABEL = "aktarılmadı";
inline constexpr const char* CHECK_ON = "☑";
inline constexpr const char* CHECK_OFF = "☐";

// FATURA_NO not blank, or a note that begins with "faturalandı" after plain
// (not Turkish) lower-casing.
bool is_invoiced(const db::BeklemeRow& row);
// "aktarıldı · {fatura_no}", "faturalandı" or "aktarılmadı".
std::string durum_text(const db::BeklemeRow& row);

enum class PendingColumn { sec, blkodu, bekleme_adi, carikodu, unvani, toplam, sube, durum };
inline constexpr int kPendingColumnCount = 8;

struct ColumnDef {
  const char* key;
  const char* heading;
  int width;
  bool fixed;
  bool right_aligned;  // else left, or centred for the check column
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

// What the filter reads of a record: BLKODU, name, customer code, title, note
// and FATURA_NO lower-cased, and the invoiced test. Made once when the list
// loads, so that a keystroke lower-cases nothing but its own text.
struct SearchKey {
  std::array<std::string, 6> fields;
  bool invoiced = false;
};
SearchKey search_key(const db::BeklemeRow& row);
std::vector<SearchKey> search_keys(const std::vector<db::BeklemeRow>& rows);

struct FilterResult {
  std::vector<size_t> shown;  // positions in the given rows, in their order; no row is copied
  std::string label;  // "Toplam: n", "Gösterilen: …"
};
// Search text (trimmed, lower-cased) found in any one field of a key; invoiced
// records dropped when `hide_invoiced`.
FilterResult filter_rows(const std::vector<SearchKey>& keys, const std::string& search_text,
                         bool hide_invoiced);
FilterResult filter_rows(const std::vector<db::BeklemeRow>& rows, const std::string& search_text,
                         bool hide_invoiced);

}  // namespace qorvel::ui

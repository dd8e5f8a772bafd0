#include "ui/main/pending_rows.h"

#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

bool contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// Not blank: decided at the first character that is no ASCII blank, so that a
// product list of many kilobytes is not copied on every redraw of the list.
bool has_products(const db::BeklemeRow& row) {
  if (!row.dataset) return false;
  const std::string& d = *row.dataset;
  const size_t first = d.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return false;
  if (static_cast<unsigned char>(d[first]) < 0x80) return true;
  return !util::trim(d).empty();  // maybe another white space (U+00A0 …): the full rule
}

}  // namespace

const std::array<ColumnDef, kPendingColumnCount>& pending_columns() {
  static const std::array<ColumnDef, kPendingColumnCount> columns{{
      {"sec", "☑", 36, true, false},
      {"blkodu", "#  BLKODU", 78, false, false},
      // Names give up room first on a narrow pane, so that the detail pane's
      // amounts stay in view too.
      {"bekleme_adi", "📝  Bekleme adı", 120, false, false, 90},
      {"carikodu", "👤  Cari", 80, false, false},
      {"unvani", "🏷  Ünvan", 120, false, false, 90},
      {"toplam", "💰  Toplam", 88, false, true, 0, true},
      {"sube", "🏢  Şube", 64, false, false},
      {"durum", "📌  Durum", 110, false, false},
  }};
  return columns;
}

std::array<std::string, kPendingColumnCount> pending_cells(const db::BeklemeRow& row) {
  std::string name = util::trim(row.bekleme_adi);
  if (name.empty()) name = "—";
  return {CHECK_OFF,      std::to_string(row.blkodu), name,          row.carikodu,
          row.unvani,     util::format_money(row.toplam), row.sube_kodu, durum_text(row)};
}

RowLook pending_row_look(const db::BeklemeRow& row, size_t position) {
  RowLook look;
  const std::string sube = util::to_upper(row.sube_kodu);
  if (contains(sube, "MANISA")) {
    look.fill = Color::sube_man;
  } else if (!sube.empty() && contains(sube, "TRG")) {
    look.fill = Color::sube_trg;
  } else if (!sube.empty()) {
    look.fill = Color::sube_other;
  } else {
    look.fill = position % 2 == 1 ? Color::tree_alt : Color::surface;
  }
  look.muted = !has_products(row);
  return look;
}

ProductRowLook product_row_look(size_t position, double line_total, bool short_of_stock) {
  if (short_of_stock) return {Color::danger_soft, Color::danger};
  if (line_total != 0.0) return {Color::success_bg, Color::text};
  return {position % 2 == 1 ? Color::tree_alt : Color::surface, Color::text};
}

}  // namespace qorvel::ui

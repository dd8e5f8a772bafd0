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

bool matches(const SearchKey& key, const std::string& q) {
  for (const std::string& field : key.fields) {
    if (contains(field, q)) return true;
  }
  return false;
}

}  // namespace

bool is_invoiced(const db::BeklemeRow& row) {
  if (!util::trim(row.fatura_no).empty()) return true;
  return util::starts_with(util::to_lower(util::trim(row.fis_notu)), FATURA_NOTE_PREFIX);
}

std::string durum_text(const db::BeklemeRow& row) {
  if (!is_invoiced(row)) return NOT_INVOICED_LABEL;
  const std::string no = util::trim(row.fatura_no);
  if (no.empty()) return FATURA_NOTE_PREFIX;
  return "aktarıldı · " + no;
}

const std::array<ColumnDef, kPendingColumnCount>& pending_columns() {
  static const std::array<ColumnDef, kPendingColumnCount> columns{{
      {"sec", "☑", 36, true, false},
      {"blkodu", "#  BLKODU", 78, false, false},
      // Least widths: a laptop screen keeps the detail pane's amounts in view too.
      {"bekleme_adi", "📝  Bekleme adı", 120, false, false},
      {"carikodu", "👤  Cari", 80, false, false},
      {"unvani", "🏷  Ünvan", 120, false, false},
      {"toplam", "💰  Toplam", 88, false, true},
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

SearchKey search_key(const db::BeklemeRow& row) {
  return {{std::to_string(row.blkodu), util::to_lower(row.bekleme_adi), util::to_lower(row.carikodu),
           util::to_lower(row.unvani), util::to_lower(row.fis_notu), util::to_lower(row.fatura_no)},
          is_invoiced(row)};
}

std::vector<SearchKey> search_keys(const std::vector<db::BeklemeRow>& rows) {
  std::vector<SearchKey> keys;
  keys.reserve(rows.size());
  for (const db::BeklemeRow& row : rows) keys.push_back(search_key(row));
  return keys;
}

FilterResult filter_rows(const std::vector<db::BeklemeRow>& rows, const std::string& search_text,
                         bool hide_invoiced) {
  return filter_rows(search_keys(rows), search_text, hide_invoiced);
}

FilterResult filter_rows(const std::vector<SearchKey>& keys, const std::string& search_text,
                         bool hide_invoiced) {
  const std::string q = util::to_lower(util::trim(search_text));
  FilterResult result;
  size_t invoiced = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const bool inv = keys[i].invoiced;
    if (inv) ++invoiced;
    if (hide_invoiced && inv) continue;
    if (!q.empty() && !matches(keys[i], q)) continue;
    result.shown.push_back(i);
  }
  const size_t shown = result.shown.size();
  const size_t hidden = hide_invoiced ? invoiced : 0;
  if (hide_invoiced && hidden > 0 && q.empty()) {
    result.label = "Gösterilen: " + std::to_string(shown) +
                   "  ·  Gizli (aktarılmış): " + std::to_string(invoiced);
  } else if (!q.empty()) {
    result.label = "Gösterilen: " + std::to_string(shown) + " / " + std::to_string(keys.size());
  } else {
    result.label = "Toplam: " + std::to_string(keys.size());
  }
  return result;
}

}  // namespace qorvel::ui

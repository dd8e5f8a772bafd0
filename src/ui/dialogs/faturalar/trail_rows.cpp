/*
 * Turns an invoice trail into the texts of one table row and supplies the matching columns, which
 * are matched by position alone.
 */
#include "ui/dialogs/faturalar/trail_rows.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "ui/theme/theme.h"

#include "util/time_text.h"
#include "util/numbers.h"

namespace qorvel::ui {

const std::vector<TreeColumn>& trail_columns() {
  static const std::vector<TreeColumn> columns = {
      {QStringLiteral("BLFTKODU"), 80},
      {QStringLiteral("Fatura no"), 110},
      {QStringLiteral("Cari"), 90},
      {QStringLiteral("Ünvan"), 200, true},
      {QStringLiteral("Toplam"), 90, false, Qt::AlignRight},
      {QStringLiteral("Oluşturma"), 130},
      {QStringLiteral("Durum"), 90},
  };
  return columns;
}

std::vector<TreeColumn> fit_headings(const Theme& theme, std::vector<TreeColumn> columns) {
  const QFontMetrics metrics(theme.ft(Type::table_head));
  // That makes 24 pixels: a heading 70 wide needs 94 and widens a column of 90, while one of 110
  // stays as it is.
  const int inset = 2 * 8 + 8;  // the heading's inset on both sides, and a little room
  for (TreeColumn& c : columns) c.width = std::max(c.width, metrics.horizontalAdvance(c.heading) + inset);
  return columns;
}

std::vector<std::string> trail_cells(const archive::InvoiceTrail& t) {
  // A total that is NaN or infinite becomes a dash. Undone is tested before stale, so a trail that
  // is both reads "Geri alındı".
  return {std::to_string(t.blftkodu),
          t.fatura_no,
          t.carikodu,
          t.unvani,
          std::isfinite(t.toplam) ? util::format_money(t.toplam) : "—",
          util::display_timestamp(t.created_at),
          t.undone ? "Geri alındı" : t.stale ? "Eskimiş iz" : "Aktif"};
}

}  // namespace qorvel::ui

/*
 * Converts report data into the strings and row lists that the end-of-day window and its printout
 * show. The filter names and the filter test share one index scheme, and the cells follow
 * GunSonuColumn, so neither order can change on one side alone.
 */
#include "ui/dialogs/gunsonu/gunsonu_rows.h"

#include "util/numbers.h"
#include "util/time_text.h"

namespace qorvel::ui {

namespace {

QString money(double v) { return QString::fromStdString(util::format_money(v)); }

// Joins the invoice numbers with ", " and adds the durum in brackets to one that is not live. A
// sale without invoices gives an empty cell.
QString invoices(const report::SaleReport& r) {
  QStringList parts;
  for (const auto& f : r.faturalar)
    parts << QString::fromStdString(f.fatura_no) + (f.live() ? QString() : " (" + QString::fromStdString(f.durum) + ")");
  return parts.join(", ");
}

}  // namespace

QStringList gunsonu_filter_names() {
  QStringList names{QStringLiteral("Tümü"), QStringLiteral("Dikkat gerektirenler")};
  for (int i = 0; i < report::SALE_STATE_COUNT; ++i)
    names << QString::fromUtf8(report::state_text(static_cast<report::SaleState>(i)));
  return names;
}

// Index 0, or -1 from a combo box without a selection, shows every sale; 1 shows those flagged
// dikkat; from 2 on, the state is index - 2, so index 3 selects state 1. The pointers refer into
// g.sales and are valid only while that vector lives unchanged.
std::vector<const report::SaleReport*> gunsonu_filtered(const report::GunSonu& g, int index) {
  std::vector<const report::SaleReport*> out;
  for (const auto& r : g.sales) {
    const bool shown = index <= 0 || (index == 1 && r.dikkat) ||
                       (index >= 2 && static_cast<int>(r.state) == index - 2);
    if (shown) out.push_back(&r);
  }
  return out;
}

QStringList gunsonu_cells(const report::SaleReport& r) {
  QStringList cells;
  cells << QString::fromUtf8(report::state_text(r.state)) + (r.dikkat ? QStringLiteral("  ⚠") : QString())
        << QString::number(r.blkodu) << QString::fromStdString(util::display_timestamp(r.tarih)) << QString::fromStdString(r.sube)
        << QString::fromStdString(r.kaydeden)
        << QString::fromStdString(r.unvani.empty() ? r.carikodu : r.carikodu + " " + r.unvani) << money(r.satis_toplam)
        << money(r.fatura_toplam) << money(r.fark) << invoices(r) << QString::fromStdString(r.aciklama);
  return cells;
}

// dikkat is the number of attention lines, not a count of the sales flagged dikkat.
GunSonuFigures gunsonu_figures(const report::GunSonu& g) {
  const QString tl = QStringLiteral(" ₺");
  return {money(g.satis_toplam) + tl, money(g.fatura_toplam) + tl, money(g.fark) + tl, money(g.belge_iskonto) + tl,
          QString::number(g.attention.size())};
}

}  // namespace qorvel::ui

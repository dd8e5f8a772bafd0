#pragma once
// What the created-invoices table shows of a trail: its columns and cells.
#include <QString>
#include <string>
#include <vector>

#include "archive/invoice_trail.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

// BLFTKODU, Fatura no, Cari, Ünvan, Toplam (right), Oluşturma, Durum.
const std::vector<TreeColumn>& trail_columns();
// The columns, each at least as wide as its heading's text in the theme's
// heading font, so no heading is cut off on a small screen.
std::vector<TreeColumn> fit_headings(const Theme& theme, std::vector<TreeColumn> columns);

// The cells of one trail; money as 1.240,50 ("—" when not a number);
// "Geri alındı" for an undone trail, "Eskimiş iz" for a stale one, else "Aktif".
std::vector<std::string> trail_cells(const archive::InvoiceTrail& t);

}  // namespace qorvel::ui

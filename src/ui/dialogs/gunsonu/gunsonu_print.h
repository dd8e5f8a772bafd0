#pragma once
// The end-of-day report on A4 paper, or as a PDF file, for the accountant's file.
#include <QString>

#include "report/gunsonu_types.h"

class QPrinter;
class QWidget;

namespace qorvel::ui {

// The whole report as a printable document: figures, totals, attention list, sales.
QString gunsonu_html(const report::GunSonu& g);
// Lays the report out on the printer's pages (A4, portrait).
void print_gunsonu(const report::GunSonu& g, QPrinter& printer);
// Writes the report as a PDF file; false when the file could not be written.
bool save_gunsonu_pdf(const report::GunSonu& g, const QString& path);
// The system print dialog; true when it was printed.
bool print_gunsonu_dialog(QWidget* parent, const report::GunSonu& g);

}  // namespace qorvel::ui

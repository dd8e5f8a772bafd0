/*
 * Turns a finished report into one HTML string and lays it out through QTextDocument onto a
 * QPrinter. The PDF path and the print dialog path both end in print_gunsonu, so file and paper
 * get the same content and differ only in how the printer was set up. Names, attention lines and
 * sale cells are HTML-escaped on their way into the markup.
 */
#include "ui/dialogs/gunsonu/gunsonu_print.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include "report/gunsonu_export.h"
#include "ui/dialogs/gunsonu/gunsonu_rows.h"
#include "util/numbers.h"

namespace qorvel::ui {

namespace {

QString esc(const std::string& s) { return QString::fromStdString(s).toHtmlEscaped(); }
QString money(double v) { return QString::fromStdString(util::format_money(v)); }

// No rows give an empty string, so the section vanishes together with its heading. with_sales is
// tested once for the header and once per row; both tests must stay in step or the amounts slide
// under the wrong heading.
QString totals_table(const char* title, const std::vector<report::TotalRow>& rows, bool with_sales) {
  if (rows.empty()) return {};
  QString h = QStringLiteral("<h3>%1</h3><table width='100%' cellspacing='0' cellpadding='2' border='1'>"
                             "<tr><th align='left'>Ad</th><th align='right'>Adet</th>")
                  .arg(QString::fromUtf8(title));
  if (with_sales) h += QStringLiteral("<th align='right'>Satış</th>");
  h += QStringLiteral("<th align='right'>Fatura</th></tr>");
  for (const auto& t : rows) {
    h += QStringLiteral("<tr><td>%1</td><td align='right'>%2</td>").arg(esc(t.ad)).arg(t.adet);
    if (with_sales) h += QStringLiteral("<td align='right'>%1</td>").arg(money(t.satis));
    h += QStringLiteral("<td align='right'>%1</td></tr>").arg(money(t.fatura));
  }
  return h + QStringLiteral("</table>");
}

QString sales_table(const report::GunSonu& g) {
  QString h = QStringLiteral(
      "<h3>Satışlar</h3><table width='100%' cellspacing='0' cellpadding='2' border='1'><tr>"
      "<th>Durum</th><th>BLKODU</th><th>Tarih</th><th>Şube</th><th>Cari</th><th>Satış</th><th>Fatura</th>"
      "<th>Fark</th><th>Faturalar</th></tr>");
  for (const auto& r : g.sales) {
    const QStringList c = gunsonu_cells(r);
    h += QStringLiteral("<tr>");
    // Nine of the eleven columns are printed: Kaydeden and Açıklama are left out. The header above
    // names the columns in this same order, so change both together. Picking by enum value works
    // because gunsonu_cells fills its list in GunSonuColumn order.
    for (int col : {kGsDurum, kGsBlkodu, kGsTarih, kGsSube, kGsCari, kGsSatis, kGsFatura, kGsFark, kGsFaturalar}) {
      const bool number = col == kGsSatis || col == kGsFatura || col == kGsFark;
      // Both values go in through a single arg call, so a cell that happens to contain "%2" is not
      // expanded a second time.
      h += QStringLiteral("<td%1>%2</td>").arg(number ? QStringLiteral(" align='right'") : QString(),
                                                 c[col].toHtmlEscaped());
    }
    h += QStringLiteral("</tr>");
  }
  return h + QStringLiteral("</table>");
}

}  // namespace

QString gunsonu_html(const report::GunSonu& g) {
  const GunSonuFigures f = gunsonu_figures(g);
  QString h = QStringLiteral("<html><body style='font-size:8pt'><h2>Gün sonu</h2><p>%1</p>")
                  .arg(esc(report::query_title(g.query)));
  h += QStringLiteral("<p>Satış toplamı: <b>%1</b> &nbsp; Fatura toplamı: <b>%2</b> &nbsp; Fark: <b>%3</b> "
                      "&nbsp; Belge iskontosu: %4 &nbsp; Dikkat gerektiren: <b>%5</b></p>")
           .arg(f.satis.toHtmlEscaped(), f.fatura.toHtmlEscaped(), f.fark.toHtmlEscaped(), f.iskonto.toHtmlEscaped(),
                f.dikkat);
  // On a day without attention lines the heading and the list are both dropped.
  if (!g.attention.empty()) {
    h += QStringLiteral("<h3>Dikkat gerektirenler</h3><ul>");
    for (const auto& line : g.attention) h += QStringLiteral("<li>%1</li>").arg(esc(line));
    h += QStringLiteral("</ul>");
  }
  // Payment and VAT totals print without the Satış column and show the invoice amount alone;
  // branches and recorders show both amounts.
  h += totals_table("Şubeler", g.by_sube, true) + totals_table("Ödeme", g.by_odeme, false) +
       totals_table("KDV oranları", g.by_kdv, false) + totals_table("Kaydedenler", g.by_kaydeden, true);
  return h + sales_table(g) + QStringLiteral("</body></html>");
}

// The page layout is set here rather than by the callers, so A4 portrait with 12 mm margins also
// applies when another paper was picked in the print dialog.
void print_gunsonu(const report::GunSonu& g, QPrinter& printer) {
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                                    QPageLayout::Millimeter));
  QTextDocument doc;
  doc.setHtml(gunsonu_html(g));
  doc.print(&printer);
}

// With PdfFormat and a file name Qt writes the file itself, so no system printer has to be
// installed.
bool save_gunsonu_pdf(const report::GunSonu& g, const QString& path) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setDocName(QStringLiteral("Gün sonu"));
  print_gunsonu(g, printer);
  const QFileInfo written(path);
  return written.exists() && written.size() > 0;
}

bool print_gunsonu_dialog(QWidget* parent, const report::GunSonu& g) {
  QPrinter printer(QPrinter::HighResolution);
  // The dialog writes the user's choices into `printer`, so the same object must be passed on to
  // print_gunsonu. Cancelling returns false before anything is laid out.
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Gün sonu — yazdır"));
  if (dialog.exec() != QDialog::Accepted) return false;
  print_gunsonu(g, printer);
  return true;
}

}  // namespace qorvel::ui

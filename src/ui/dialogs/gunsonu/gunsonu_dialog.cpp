/*
 * Builds the end-of-day report for a date range and branch, and shows, filters, saves and prints
 * it. _run asks the injected builder for a report and keeps it in report_; _fill and fill_totals
 * then draw the sales list and the totals from it. Changing the filter only calls _fill again,
 * without a new query. rows_ holds the sales on show in table order, which is how a double-click
 * finds its sale. The exports work from report_, so they ignore the filter and any dates changed
 * since the last run.
 */
#include "ui/dialogs/gunsonu/gunsonu_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "report/gunsonu_export.h"
#include "ui/dialogs/gunsonu/gunsonu_print.h"
#include "ui/dialogs/gunsonu/gunsonu_rows.h"
#include "ui/prompt/prompter.h"
#include "ui/theme/busy_cursor.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"
#include "ui/theme/tree_columns.h"
#include "util/files.h"
#include "util/numbers.h"

namespace qorvel::ui {

namespace {

const QString kTitle = QStringLiteral("Gün sonu");

QDateEdit* date_edit(QWidget* parent) {
  auto* e = new QDateEdit(QDate::currentDate(), parent);
  e->setCalendarPopup(true);
  e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  return e;
}

}  // namespace

GunSonuDialog::GunSonuDialog(const Theme& theme, Prompter& prompter, QWidget* parent, GunSonuDeps deps)
    : QDialog(parent), theme_(theme), prompter_(prompter), deps_(std::move(deps)) {
  // This comes first because the build steps add to the window's layout through layout(). _run
  // comes last, as it reads the date and branch boxes and fills the lists those steps create.
  header_window_column(theme, this, kTitle, kTitle,
                       QStringLiteral("Günün satışları: her biri tek bir faturada mı, toplamlar tutuyor mu?"));
  build_query_row();
  build_figures();
  build_lists();
  place_window(theme, this, 1280, 720, 900, 520);
  _run();
}

void GunSonuDialog::build_query_row() {
  // Set by make_toolbar_strip to the strip's inner layout, which takes the controls below.
  QHBoxLayout* row = nullptr;
  layout()->addWidget(make_toolbar_strip(theme_, this, &row));
  from_ = date_edit(this);
  to_ = date_edit(this);
  branch_ = new QComboBox(this);
  // Must stay the first entry: _run reads index 0 as no branch limit.
  branch_->addItem(QStringLiteral("Tümü"));
  try {
    // The branch source is optional. If it is absent or throws, only "Tümü" can be chosen.
    if (deps_.branches)
      for (const auto& b : deps_.branches()) branch_->addItem(QString::fromStdString(b));
  } catch (const std::exception&) {
    // Without the list, every branch is still reported together.
  }
  row->addWidget(muted_label(this, QStringLiteral("Tarih")));
  row->addWidget(from_);
  row->addWidget(muted_label(this, QStringLiteral("–")));
  row->addWidget(to_);
  row->addWidget(muted_label(this, QStringLiteral("Şube")));
  row->addWidget(branch_);
  row->addWidget(primary_button(this, QStringLiteral("↻  Göster"), [this] { _run(); }));
  row->addStretch(1);
  row->addWidget(secondary_button(this, QStringLiteral("CSV'ye aktar"), [this] { _export_csv(); }));
  row->addWidget(secondary_button(this, QStringLiteral("PDF kaydet"), [this] { _save_pdf(); }));
  row->addWidget(secondary_button(this, QStringLiteral("🖨  Yazdır"), [this] { _print(); }));
}

void GunSonuDialog::build_figures() {
  auto* row = new QHBoxLayout();
  const int px = theme_.space(Space::page_x);
  row->setContentsMargins(px, theme_.space(Space::page_y), px, 0);
  row->setSpacing(theme_.space(Space::md));
  // _fill writes its values into these chips by position, so this order must match its list of
  // values.
  figures_ = {make_summary_chip(theme_, this, row, QStringLiteral("Satış"), Color::chip_toplam_bg),
              make_summary_chip(theme_, this, row, QStringLiteral("Fatura"), Color::chip_toplam_bg),
              make_summary_chip(theme_, this, row, QStringLiteral("Fark"), Color::chip_cari_bg),
              make_summary_chip(theme_, this, row, QStringLiteral("Belge iskontosu"), Color::chip_cari_bg),
              make_summary_chip(theme_, this, row, QStringLiteral("Dikkat"), Color::danger_bg)};
  row->addStretch(1);
  row->addWidget(muted_label(this, QStringLiteral("Göster")));
  filter_ = new QComboBox(this);
  // _fill passes the chosen index, not the name, to gunsonu_filtered, so the order of these names
  // carries meaning.
  filter_->addItems(gunsonu_filter_names());
  row->addWidget(filter_);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  // Connected after the names are added on purpose. Filling an empty combo box changes its index
  // from -1 to 0, which would call _fill before build_lists has made the table.
  connect(filter_, &QComboBox::currentIndexChanged, this, [this] { _fill(); });
}

void GunSonuDialog::build_lists() {
  auto* tabs = new QTabWidget(this);
  table_ = new QTreeWidget(tabs);
  configure_tree(theme_, table_);
  // gunsonu_cells fills these columns by position, and the kGs constants used in _fill number
  // them, so a column added or moved here must be changed there too.
  set_tree_columns(table_, {{QStringLiteral("Durum"), 165},
                            {QStringLiteral("BLKODU"), 70},
                            {QStringLiteral("Tarih"), 115},
                            {QStringLiteral("Şube"), 60},
                            {QStringLiteral("Kaydeden"), 80},
                            {QStringLiteral("Cari"), 160, true},
                            {QStringLiteral("Satış"), 85, false, Qt::AlignRight},
                            {QStringLiteral("Fatura"), 85, false, Qt::AlignRight},
                            {QStringLiteral("Fark"), 70, false, Qt::AlignRight},
                            {QStringLiteral("Faturalar"), 120},
                            {QStringLiteral("Açıklama"), 240, true}});
  // The item's place in the table is used as the index into rows_, so the table must keep the
  // order in which _fill adds its items.
  connect(table_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { _open_row(table_->indexOfTopLevelItem(item)); });
  totals_ = new QTreeWidget(tabs);
  configure_tree(theme_, totals_);
  set_tree_columns(totals_, {{QStringLiteral("Toplam"), 260, true},
                             {QStringLiteral("Adet"), 70, false, Qt::AlignRight},
                             {QStringLiteral("Satış"), 110, false, Qt::AlignRight},
                             {QStringLiteral("Fatura"), 110, false, Qt::AlignRight}});
  tabs->addTab(table_, QStringLiteral("Satışlar"));
  tabs->addTab(totals_, QStringLiteral("Toplamlar"));
  auto* box = new QVBoxLayout();
  const int px = theme_.space(Space::page_x);
  box->setContentsMargins(px, theme_.space(Space::md), px, px);
  box->addWidget(tabs);
  static_cast<QVBoxLayout*>(layout())->addLayout(box, 1);
}

void GunSonuDialog::_run() {
  const std::string from = from_->date().toString(Qt::ISODate).toStdString();
  const std::string to = to_->date().toString(Qt::ISODate).toStdString();
  // Left empty for all branches; otherwise it holds the text of the chosen entry.
  std::optional<std::string> sube;
  if (branch_->currentIndex() > 0) sube = branch_->currentText().toStdString();
  try {
    // Making the query sits inside the try as well, so a refused date range and a failed build end
    // in the same box.
    const report::GunSonuQuery q = report::make_query(from, to, sube);
    BusyCursor busy;
    // Assigned only when the build succeeds. After an error the previous report, its rows and its
    // totals stay on screen, even though the date boxes may already show another range.
    report_ = deps_.build(q);
  } catch (const std::exception& e) {
    prompter_.error(this, kTitle, QString::fromUtf8(e.what()));
    return;
  }
  // Both must follow every new report: _fill also rebuilds rows_, which would otherwise still
  // belong to the old one.
  _fill();
  fill_totals();
}

void GunSonuDialog::_fill() {
  table_->clear();
  rows_.clear();
  if (!report_) return;
  // The figures come from the whole report, not from the filtered rows, so the chips stay the same
  // when the filter changes.
  const GunSonuFigures f = gunsonu_figures(*report_);
  const QStringList values{f.satis, f.fatura, f.fark, f.iskonto, f.dikkat};
  for (size_t i = 0; i < figures_.size(); ++i) figures_[i]->setText(values[static_cast<int>(i)]);
  rows_ = gunsonu_filtered(*report_, filter_->currentIndex());
  for (size_t i = 0; i < rows_.size(); ++i) {
    auto* item = new QTreeWidgetItem(table_, gunsonu_cells(*rows_[i]));
    for (int c : {kGsSatis, kGsFatura, kGsFark}) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // The warning colour wins over the stripes. Otherwise rows 0, 2, 4 get the plain surface and
    // rows 1, 3, 5 the alternate one.
    const QColor fill(color_hex(rows_[i]->dikkat ? Color::danger_bg : (i % 2 == 0 ? Color::surface : Color::tree_alt)));
    for (int c = 0; c < kGsColumnCount; ++c) item->setBackground(c, fill);
    // Prose and lists of invoices outgrow their columns: the whole text on hover.
    for (int c : {kGsCari, kGsFaturalar, kGsAciklama}) item->setToolTip(c, item->text(c));
  }
}

void GunSonuDialog::fill_totals() {
  totals_->clear();
  if (!report_) return;
  const auto money = [](double v) { return QString::fromStdString(util::format_money(v)); };
  // Adds a bold heading and then its rows as top-level items, indented only by leading spaces.
  // Without with_sales the sales column shows a dash in place of an amount, as for the payment and
  // VAT groups.
  const auto section = [&](const QString& title, const std::vector<report::TotalRow>& rows, bool with_sales) {
    auto* head = new QTreeWidgetItem(totals_, {title});
    QFont bold = head->font(0);
    bold.setBold(true);
    head->setFont(0, bold);
    for (const auto& t : rows) {
      auto* item = new QTreeWidgetItem(totals_, {"   " + QString::fromStdString(t.ad), QString::number(t.adet),
                                                 with_sales ? money(t.satis) : QStringLiteral("—"), money(t.fatura)});
      for (int c = 1; c < 4; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
  };
  section(QStringLiteral("Şubeler"), report_->by_sube, true);
  section(QStringLiteral("Ödeme"), report_->by_odeme, false);
  section(QStringLiteral("KDV oranları"), report_->by_kdv, false);
  section(QStringLiteral("Kaydedenler"), report_->by_kaydeden, true);
}

void GunSonuDialog::_open_row(int row) {
  // Guards the lookup below, including the -1 that indexOfTopLevelItem gives for an item it does
  // not find.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const report::SaleReport& r = *rows_[static_cast<size_t>(row)];
  // A sale without an invoice has no details to list, so its archive copy is opened instead. The
  // message appears when there is no copy, no opener was supplied, or the opener returns false.
  if (r.faturalar.empty()) {
    if (!r.archive_copy.empty() && deps_.open_file && deps_.open_file(QString::fromStdString(r.archive_copy.string())))
      return;
    prompter_.info(this, kTitle, QStringLiteral("BLKODU %1: faturası ve açılacak arşiv kopyası yok.").arg(r.blkodu));
    return;
  }
  // One line for the sale, one per invoice, then the note, trail and archive path, each only if
  // present. An invoice with a cash desk value is shown as closed with that value, one without it
  // as open.
  QStringList lines{QStringLiteral("BLKODU %1 — %2").arg(r.blkodu).arg(QString::fromUtf8(report::state_text(r.state)))};
  for (const auto& f : r.faturalar)
    lines << QStringLiteral("Fatura %1 (%2): %3 ₺, %4")
                 .arg(QString::fromStdString(f.fatura_no), QString::fromStdString(f.durum),
                      QString::fromStdString(util::format_money(f.tutar)),
                      f.kasa ? QStringLiteral("kapalı — ") + QString::fromStdString(*f.kasa) : QStringLiteral("açık"));
  if (!r.aciklama.empty()) lines << QString::fromStdString(r.aciklama);
  if (!r.trail.empty()) lines << QStringLiteral("İz: ") + QString::fromStdString(r.trail.string());
  if (!r.archive_copy.empty()) lines << QStringLiteral("Arşiv kopyası: ") + QString::fromStdString(r.archive_copy.string());
  prompter_.info(this, kTitle, lines.join('\n'));
}

std::optional<QString> GunSonuDialog::ask_path(const QString& title, const QString& suffix,
                                               const QString& description) {
  // Callers use report_ without testing it again, so this check is what makes that valid: a
  // returned path means there is a report.
  if (!report_) {
    prompter_.warning(this, kTitle, QStringLiteral("Önce raporu oluşturun."));
    return std::nullopt;
  }
  // Only the first day goes into the suggested name: a report from 2024-05-03 to 2024-05-05 saved
  // as CSV is offered as gun_sonu_2024-05-03.csv.
  const QString name = QStringLiteral("gun_sonu_%1%2").arg(QString::fromStdString(report_->query.from), suffix);
  return prompter_.save_file(this, title, name, {{description, "*" + suffix}});
}

void GunSonuDialog::_export_csv() {
  const auto path = ask_path(QStringLiteral("CSV'ye aktar"), QStringLiteral(".csv"), QStringLiteral("CSV dosyaları"));
  // No box is needed here, since ask_path has already warned if the report was missing.
  if (!path) return;
  try {
    // The byte-order mark lets a spreadsheet read the Turkish letters as UTF-8.
    util::write_file(path->toStdString(), "\xEF\xBB\xBF" + report::gunsonu_csv(*report_));
  } catch (const std::exception& e) {
    prompter_.error(this, QStringLiteral("CSV'ye aktar"), QString::fromUtf8(e.what()));
    return;
  }
  prompter_.info(this, QStringLiteral("CSV'ye aktar"), QStringLiteral("Kaydedildi: ") + *path);
}

void GunSonuDialog::_save_pdf() {
  const auto path = ask_path(QStringLiteral("PDF kaydet"), QStringLiteral(".pdf"), QStringLiteral("PDF dosyaları"));
  if (!path) return;
  // The PDF writer signals failure by returning false, unlike the CSV path, where a failed write
  // throws.
  if (!save_gunsonu_pdf(*report_, *path)) {
    prompter_.error(this, QStringLiteral("PDF kaydet"), QStringLiteral("PDF yazılamadı: ") + *path);
    return;
  }
  prompter_.info(this, QStringLiteral("PDF kaydet"), QStringLiteral("Kaydedildi: ") + *path);
}

void GunSonuDialog::_print() {
  if (!report_) return;
  // Printing is left to the injected function; if none was supplied, the button does nothing.
  if (deps_.print) deps_.print(this, *report_);
}

}  // namespace qorvel::ui

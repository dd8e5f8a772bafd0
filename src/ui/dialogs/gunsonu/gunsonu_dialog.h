#pragma once
// Arşiv → "Gün sonu": did every sale of the day become exactly one invoice,
// and do the invoices add up? Figures on top, the sales below (attention
// first), export to CSV, print or save as PDF.
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report/gunsonu.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QTreeWidget;
class QPushButton;

namespace qorvel::ui {

class Theme;
class Prompter;

struct GunSonuDeps {
  // Builds the report; throws with the message to show.
  std::function<report::GunSonu(const report::GunSonuQuery&)> build;
  // Branch codes to choose from; may throw (then only "Tümü" is offered).
  std::function<std::vector<std::string>()> branches;
  // Opens a file with the desktop's default program; false when nothing opened it.
  std::function<bool(const QString& path)> open_file;
  // The system print dialog and printing; true when printed.
  std::function<bool(QWidget*, const report::GunSonu&)> print;
};

class GunSonuDialog : public QDialog {
  Q_OBJECT

 public:
  GunSonuDialog(const Theme& theme, Prompter& prompter, QWidget* parent, GunSonuDeps deps);

  void _run();
  void _fill();
  void _open_row(int row);
  void _export_csv();
  void _save_pdf();
  void _print();

  QDateEdit* from_edit() const { return from_; }
  QDateEdit* to_edit() const { return to_; }
  QComboBox* branch_box() const { return branch_; }
  QComboBox* filter_box() const { return filter_; }
  QTreeWidget* table() const { return table_; }
  QTreeWidget* totals() const { return totals_; }
  const std::optional<report::GunSonu>& shown() const { return report_; }
  const std::vector<QLabel*>& figures() const { return figures_; }

 private:
  void build_query_row();
  void build_figures();
  void build_lists();
  void fill_totals();
  std::optional<QString> ask_path(const QString& title, const QString& suffix, const QString& description);

  const Theme& theme_;
  Prompter& prompter_;
  GunSonuDeps deps_;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  QComboBox* branch_ = nullptr;
  QComboBox* filter_ = nullptr;
  QTreeWidget* table_ = nullptr;
  QTreeWidget* totals_ = nullptr;
  std::vector<QLabel*> figures_;
  std::optional<report::GunSonu> report_;
  std::vector<const report::SaleReport*> rows_;
};

}  // namespace qorvel::ui

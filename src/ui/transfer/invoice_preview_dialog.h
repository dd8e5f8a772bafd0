#pragma once
// The invoice drafts laid out like a Wolvox sales invoice, with the choice of
// a closed (cash box) or open transfer. Writes nothing; returns the decision.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "ui/transfer/transfer_types.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace qorvel::ui {

class Prompter;
class Theme;

class InvoicePreviewDialog : public QDialog {
  Q_OBJECT

 public:
  InvoicePreviewDialog(const Theme& theme, Prompter& prompter, QWidget* parent,
                       const std::vector<InvoiceDraft>& drafts, const PreviewOptions& opts);

  // Waits until the window closes.
  InvoicePreviewResult run();
  void set_kasalar(const std::vector<std::string>& names,
                   const std::optional<std::string>& default_kasa);

  // Page -1 is the overview, shown first when there is more than one draft.
  static constexpr int kOverview = -1;
  void show_draft(int index);
  void next() { step(1); }
  void previous() { step(-1); }
  void set_kapali(bool kapali);
  // "Aktar": false when the window stays open.
  bool confirm();

  InvoicePreviewResult result() const { return result_; }
  int current() const { return index_; }
  int draft_count() const { return static_cast<int>(drafts_.size()); }
  QComboBox* kasa_box() const { return kasa_; }
  QWidget* paper() const { return paper_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void step(int delta);
  void show_overview();
  void replace_paper(QWidget* paper);
  // Left/Right on a transfer option switch the option instead of the page.
  bool arrow_on_option(int delta);
  void build_footer(QVBoxLayout* col);
  void update_kasa_state();
  QString kasa_text() const;

  const Theme& theme_;
  Prompter& prompter_;
  std::vector<InvoiceDraft> drafts_;
  PreviewOptions opts_;
  int index_ = 0;
  bool kapali_ = true;
  std::string last_preset_;
  InvoicePreviewResult result_;
  QVBoxLayout* paper_slot_ = nullptr;
  QWidget* paper_ = nullptr;
  QComboBox* kasa_ = nullptr;
  QPushButton* ok_ = nullptr;
  bool shown_ = false;
  QRadioButton* kapali_option_ = nullptr;
  QRadioButton* acik_option_ = nullptr;
};

}  // namespace qorvel::ui

/*
 * Lets the user choose recorders from a list, type names by hand, or do both, and turns the answer
 * into one filter text. kaydeden_choice_start supplies the list, the rows to preselect and the
 * starting text of the manual field. On confirming, the selection and the typed text go to
 * kaydeden_choice_result; when that yields nothing, a warning appears and the window stays open.
 */
#include "ui/dialogs/kaydeden_filter_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/main/kaydeden_choice.h"
#include "ui/prompt/prompter.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// The prompter is kept by reference for confirm(), so it must outlive the dialog; the theme is
// used only while the window is built.
KaydedenFilterDialog::KaydedenFilterDialog(const Theme& theme, Prompter& prompter,
                                           const std::vector<std::string>& offered,
                                           const std::string& current, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
  setWindowTitle(QStringLiteral("Kaydeden filtresi"));
  setModal(true);
  const KaydedenChoiceStart start = kaydeden_choice_start(offered, current);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  Header header = make_header(theme, this, QStringLiteral("Kaydeden seçin"),
                              QStringLiteral("Birden fazla seçebilirsiniz (Ctrl / Shift) — "
                                             "seçilenlerin beklemeleri listelenir"));
  if (header.subtitle) {
    // The long subtitle takes a second line in the narrow window.
    header.subtitle->setWordWrap(true);
  }
  col->addWidget(header.frame);

  auto* body = new QVBoxLayout();
  const int pad = theme.space(Space::page_x);
  body->setContentsMargins(pad, theme.space(Space::md), pad, theme.space(Space::md));
  body->setSpacing(theme.space(Space::sm));
  col->addLayout(body, 1);

  auto* caption = new QHBoxLayout();
  caption->addWidget(muted_label(this, QStringLiteral("FATURA · hızlı satış KAYDEDEN")));
  caption->addStretch(1);
  // Created before the two buttons that act on it, but added to the layout after the caption row,
  // so it appears beneath them.
  list_ = new QListWidget(this);
  caption->addWidget(secondary_button(this, QStringLiteral("☑ Tümü"), [this] { list_->selectAll(); }));
  caption->addWidget(
      secondary_button(this, QStringLiteral("☐ Temizle"), [this] { list_->clearSelection(); }));
  body->addLayout(caption);

  // Must precede the preselection: in the default single-selection mode, selecting a second item
  // would drop the first.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const std::string& name : start.names) list_->addItem(qs(name));
  // These are positions in start.names. They match the list rows because the names were added in
  // that order and the list is not sorted.
  for (size_t i : start.preselected) list_->item(static_cast<int>(i))->setSelected(true);
  // Connected after the preselection because update_count() writes to count_, which does not exist
  // yet. The direct call further down fills in the first text.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { update_count(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { confirm(); });
  body->addWidget(list_, 1);

  count_ = muted_label(this, {});
  body->addWidget(count_);
  update_count();

  body->addWidget(new QLabel(QStringLiteral("Elle ekle (virgülle)"), this));
  manual_ = new QLineEdit(qs(start.manual), this);
  body->addWidget(manual_);

  auto* buttons = new QHBoxLayout();
  QPushButton* cancel = secondary_button(this, QStringLiteral("✕  İptal"), [this] { reject(); });
  // Keeps the cancel button from taking over Return while it has the focus.
  cancel->setAutoDefault(false);
  QPushButton* ok = primary_button(this, QStringLiteral("⬆  Seç ve uygula"), [this] { confirm(); });
  ok->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  body->addLayout(buttons);

  center_window(theme, this, 460, 520, 380, 400);
  // With no names on offer, typing is the only way to answer, so the cursor starts in the manual
  // field.
  if (list_->count() > 0) {
    list_->setFocus();
  } else {
    manual_->setFocus();
  }
}

// Walks the rows instead of using selectedItems(), so the names come out in list order, whatever
// order they were clicked in.
std::vector<std::string> KaydedenFilterDialog::selected_names() const {
  std::vector<std::string> names;
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->isSelected()) names.push_back(list_->item(i)->text().toStdString());
  }
  return names;
}

void KaydedenFilterDialog::update_count() {
  count_->setText(qs(kaydeden_selection_text(list_->selectedItems().size())));
}

void KaydedenFilterDialog::confirm() {
  std::optional<std::string> chosen =
      kaydeden_choice_result(selected_names(), manual_->text().toStdString());
  if (!chosen) {
    prompter_.warning(this, QStringLiteral("Kaydeden"),
                      QStringLiteral("Listeden en az bir kaydeden seçin veya altta virgülle yazın."));
    return;
  }
  // Stored before accept(), because ask_kaydeden_filter reads it as soon as exec() returns.
  result_ = std::move(chosen);
  accept();
}

std::optional<std::string> ask_kaydeden_filter(QWidget* parent, const Theme& theme, Prompter& prompter,
                                               const std::vector<std::string>& offered,
                                               const std::string& current) {
  KaydedenFilterDialog dialog(theme, prompter, offered, current, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // This result() hides QDialog::result(), which is the integer dialog code. Returning by value
  // copies the text before the local dialog is destroyed.
  return dialog.result();
}

}  // namespace qorvel::ui

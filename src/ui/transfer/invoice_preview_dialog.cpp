/*
 * Shows invoice drafts page by page and collects the user's decision to transfer them, with the
 * payment mode and the kasa. The constructor filters the drafts, builds the fixed footer once and
 * then opens the first page: an overview when there are several drafts, otherwise the single
 * draft. Turning a page builds a new widget from the draft data and swaps it into paper_slot_, so
 * the footer's choices outlive the pages. Mode changes from mouse, shortcuts and arrows meet in
 * set_kapali. confirm fills result_ and closes the dialog, and run hands that result, or the
 * defaults after a cancel, to the caller.
 */
#include "ui/transfer/invoice_preview_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/transfer/preview_kasa.h"
#include "ui/transfer/preview_overview.h"
#include "ui/transfer/preview_page.h"
#include "ui/prompt/prompter.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Indexed by column together with kRight, preview_headings() and the cells of a line, so inserting
// or moving a column means changing them all alike. Index 2 is the description, which
// product_table treats apart.
constexpr std::array<int, kPreviewColumns> kWidths{36, 86, 200, 60, 48, 76, 50, 44, 84, 80, 60};
constexpr std::array<bool, kPreviewColumns> kRight{true, false, false, true, false, true,
                                                   true, true, true, true, true};

// Without a colour the label gets no style sheet of its own and takes its colour from its
// surroundings.
QLabel* label(QWidget* parent, const QString& text, const QFont& font,
              std::optional<Color> color = {}) {
  auto* l = new QLabel(text, parent);
  l->setFont(font);
  if (color) set_label_color(l, *color);
  return l;
}

// The columns are set before the rows are added; the rows' change signals then bring one more fit,
// which takes the real cell texts into account.
QTreeWidget* product_table(const Theme& theme, QWidget* parent, const PreviewPage& page) {
  auto* t = new QTreeWidget(parent);
  configure_tree(theme, t);
  t->setSelectionMode(QAbstractItemView::NoSelection);
  std::vector<TreeColumn> columns;
  for (int c = 0; c < kPreviewColumns; ++c) {
    const auto i = static_cast<size_t>(c);
    // The description gives up room first; codes, quantities and amounts are never cut.
    const bool description = c == 2;
    // The description alone stretches and shrinks. The given widths add up to 824: if no heading
    // or cell needs more, a viewport of 900 makes the description 276 wide and one of 760 makes it
    // 136. It reaches its least of 80 at 704, and below that the list scrolls.
    columns.push_back({QString::fromUtf8(preview_headings()[i]), kWidths[i], description,
                       kRight[i] ? Qt::AlignRight : Qt::AlignLeft, description ? 80 : 0, !description});
  }
  set_tree_columns(t, columns);
  for (size_t i = 0; i < page.lines.size(); ++i) {
    auto* item = new QTreeWidgetItem(t);
    const auto& line = page.lines[i];
    // A line short of stock takes the danger fill in place of the alternating row colours, and red
    // text below.
    const Color fill = line.short_of_stock ? Color::danger_bg
                                           : (i % 2 == 0 ? Color::surface : Color::tree_alt);
    for (int c = 0; c < kPreviewColumns; ++c) {
      item->setText(c, qs(line.cells[static_cast<size_t>(c)]));
      // set_tree_columns aligns the headings only, so each right-aligned cell is aligned here.
      if (kRight[static_cast<size_t>(c)]) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
      item->setBackground(c, QColor(color_hex(fill)));
      if (line.short_of_stock) item->setForeground(c, QColor(color_hex(Color::danger)));
    }
  }
  return t;
}

// Findings of the draft: what the service will refuse it for in red, the
// rest in amber.
QFrame* findings_box(const Theme& theme, QWidget* parent, const QString& name, const QString& title,
                     const std::vector<std::string>& lines, Color fill, Color edge) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  // The name serves as object name and as selector, which keeps the border off the labels inside,
  // as QLabel is a QFrame too. It has to be a valid style-sheet identifier.
  frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; }")
                           .arg(name, color_hex(fill), color_hex(edge)));
  auto* col = new QVBoxLayout(frame);
  const int inset = theme.space(Space::sm);
  col->setContentsMargins(inset, inset / 2, inset, inset / 2);
  col->setSpacing(2);
  // The title's colour follows from the fill: red on the danger background, normal text on any
  // other.
  col->addWidget(label(frame, title, theme.ft(Type::body_bold), fill == Color::danger_bg ? Color::danger : Color::text));
  for (const auto& w : lines) {
    auto* line = label(frame, QStringLiteral("•  ") + qs(w), theme.ft(Type::caption), Color::text);
    // Wrapping lets a long finding grow downwards and not widen the page.
    line->setWordWrap(true);
    col->addWidget(line);
  }
  return frame;
}

void add_findings(const Theme& theme, QWidget* paper, QVBoxLayout* col, const PreviewPage& page) {
  // Refusals come before warnings, and a group without entries adds no box.
  if (!page.refusals.empty())
    col->addWidget(findings_box(theme, paper, QStringLiteral("preview_refusals"),
                                QStringLiteral("⛔  Bu taslak aktarılamaz: Wolvox kaydı reddedecek"), page.refusals,
                                Color::danger_bg, Color::danger));
  if (!page.warnings.empty())
    col->addWidget(findings_box(theme, paper, QStringLiteral("preview_warnings"),
                                QStringLiteral("⚠  Aktarmadan önce bakın"), page.warnings, Color::accent_soft,
                                Color::warning));
}

QTreeWidget* overview_table(const Theme& theme, QWidget* parent, const PreviewOverview& o) {
  auto* t = new QTreeWidget(parent);
  t->setObjectName(QStringLiteral("preview_overview_rows"));
  configure_tree(theme, t);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  // Two columns can give up room, Cari down to 120 and Durum down to 140. With bases adding up to
  // 766 and 706 pixels of room, the missing 60 are split 27 to 33 by what each can give (100 and
  // 120), leaving 193 and 227. Spare room goes to Durum alone.
  set_tree_columns(t, {{QStringLiteral("#"), 40, false, Qt::AlignRight, 0, true},
                       {QStringLiteral("BLKODU"), 80, false, Qt::AlignRight, 0, true},
                       {QStringLiteral("Cari"), 220, false, Qt::AlignLeft, 120},
                       {QStringLiteral("Satır"), 56, false, Qt::AlignRight, 0, true},
                       {QStringLiteral("Genel toplam"), 110, false, Qt::AlignRight, 0, true},
                       {QStringLiteral("Durum"), 260, true, Qt::AlignLeft, 140}});
  for (const OverviewRow& r : o.rows) {
    // The first cell is more than display: the double-click handler in show_overview reads the
    // position back from it to find the draft.
    auto* item = new QTreeWidgetItem(t, {QString::number(r.position), qs(r.blkodu), qs(r.cari), qs(r.satir),
                                         qs(r.genel), qs(r.durum)});
    for (int c : {0, 1, 3, 4}) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // Set even when the text fits; the list's own tip for cut texts then leaves this column alone.
    item->setToolTip(5, qs(r.durum));
    if (r.refused || r.warned) {
      // A row both refused and warned counts as refused; a row with warnings alone keeps the
      // normal text colour.
      const Color fill = r.refused ? Color::danger_bg : Color::accent_soft;
      for (int c = 0; c < 6; ++c) {
        item->setBackground(c, QColor(color_hex(fill)));
        if (r.refused) item->setForeground(c, QColor(color_hex(Color::danger)));
      }
    }
  }
  return t;
}

// A page's column, under the stripe that marks it as the program's paper.
QVBoxLayout* striped_column(QFrame* paper) {
  // The stripe is the first item of the column, so pages append their content below it.
  auto* col = new QVBoxLayout(paper);
  auto* stripe = new QFrame(paper);
  stripe->setFixedHeight(4);
  stripe->setStyleSheet(QStringLiteral("background: %1;").arg(color_hex(Color::primary)));
  col->addWidget(stripe);
  return col;
}

// Framed label/value lines; narrower in compact mode.
QFrame* totals_block(const Theme& theme, QWidget* parent, const PreviewPage& page) {
  const bool compact = theme.is_compact_ui();
  auto* frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("preview_totals"));
  frame->setProperty("role", "card");
  auto* grid = new QGridLayout(frame);
  const int inset = theme.space(compact ? Space::sm : Space::md);
  grid->setContentsMargins(inset, inset, inset, inset);
  // Measured once in the bold font, so normal and bold rows share the same minimum widths.
  const int digit = QFontMetrics(theme.ft(Type::body_bold)).horizontalAdvance(QLatin1Char('0'));
  for (size_t i = 0; i < page.totals.size(); ++i) {
    // The last entry is the one highlighted, whatever it holds, so the order of page.totals
    // matters.
    const bool last = i + 1 == page.totals.size();
    const QFont f = theme.ft(last ? Type::body_bold : Type::body);
    auto* name = label(frame, qs(page.totals[i].first), f);
    // With an 8-pixel digit the two columns are at least 176 and 112 pixels wide, or 144 and 96 in
    // compact mode.
    name->setMinimumWidth(digit * (compact ? 18 : 22));
    auto* v = label(frame, qs(page.totals[i].second), f);
    v->setMinimumWidth(digit * (compact ? 12 : 14));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (last) {  // the highlighted line
      set_label_color(name, Color::text, Color::accent_soft);
      set_label_color(v, Color::primary, Color::accent_soft);
    }
    grid->addWidget(name, static_cast<int>(i), 0);
    grid->addWidget(v, static_cast<int>(i), 1);
  }
  return frame;
}

}  // namespace

InvoicePreviewDialog::InvoicePreviewDialog(const Theme& theme, Prompter& prompter, QWidget* parent,
                                           const std::vector<InvoiceDraft>& drafts,
                                           const PreviewOptions& opts)
    : QDialog(parent), theme_(theme), prompter_(prompter),
      drafts_(previewable_drafts(drafts)), opts_(opts) {
  // The options and the mode are settled before build_footer reads them for the box and the
  // checked button.
  opts_.default_kasa = util::trim(opts_.default_kasa);
  kapali_ = opts_.default_kapali;
  result_.kapali = kapali_;
  setWindowTitle(qs(preview_title(drafts_.size())));
  setModal(true);
  auto* col = new QVBoxLayout(this);
  const int px = theme.space(Space::page_x);
  const int py = theme.space(Space::page_y);
  col->setContentsMargins(px, py, px, py);
  // The slot keeps the page's place above the footer, and its stretch gives the page the spare
  // height. It has to exist before the first show_ call, which fills it.
  paper_slot_ = new QVBoxLayout();
  col->addLayout(paper_slot_, 1);
  build_footer(col);
  // drafts_ holds what previewable_drafts kept, so a longer input may still end up as a single
  // page. With nothing left show_draft returns at once and the slot stays empty.
  if (drafts_.size() > 1) {
    show_overview();
  } else {
    show_draft(0);
  }
  // Window-wide, so the keys page from the buttons too; a text field that
  // uses the arrows keeps them, and on a transfer option they pick the option.
  for (const auto& [key, delta] : {std::pair{Qt::Key_Left, -1}, std::pair{Qt::Key_Right, 1}}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    // The captures are spelled out because a C++17 lambda cannot capture a structured binding by
    // its bare name.
    connect(shortcut, &QShortcut::activated, this, [this, delta = delta] {
      if (!arrow_on_option(delta)) step(delta);
    });
  }
  const bool compact = theme.is_compact_ui();
  place_window(theme, this, 980, 700, compact ? 640 : 780, compact ? 480 : 520);
}

// Runs once, after drafts_, opts_ and kapali_ are set. The order inside counts too: the initial
// button is checked before its signal is connected, so set_kapali does not run on a half-built
// footer.
void InvoicePreviewDialog::build_footer(QVBoxLayout* col) {
  auto* mode = new QHBoxLayout();
  mode->addWidget(label(this, QStringLiteral("Aktarım"), theme_.ft(Type::body_bold)));
  kapali_option_ = new QRadioButton(QStringLiteral("Kapalı"), this);
  acik_option_ = new QRadioButton(QStringLiteral("Açık (borç var, tahsilat yok)"), this);
  kapali_option_->setToolTip(QStringLiteral("Nakit: kasaya tahsilat yazılır (Alt+K; oklarla değişir)"));
  acik_option_->setToolTip(QStringLiteral("Cariye borç yazılır, tahsilat yazılmaz (Alt+A; oklarla değişir)"));
  for (const auto& [key, on] : {std::pair{Qt::ALT | Qt::Key_K, true}, std::pair{Qt::ALT | Qt::Key_A, false}}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    // Focus moves to the chosen option as well, so the arrow keys go on to switch the mode until
    // the focus leaves it.
    connect(shortcut, &QShortcut::activated, this, [this, on = on] {
      set_kapali(on);
      (on ? kapali_option_ : acik_option_)->setFocus(Qt::ShortcutFocusReason);
    });
  }
  // The group makes the options exclusive: checking one unchecks the other. Hence one toggled
  // connection, on kapali_option_, covers both directions.
  auto* group = new QButtonGroup(this);
  group->addButton(kapali_option_);
  group->addButton(acik_option_);
  kasa_ = new QComboBox(this);
  // Reserves room for 28 characters whatever the names are, so the row does not jump when
  // set_kasalar swaps the list.
  kasa_->setMinimumContentsLength(28);
  const auto names = kasa_choices(opts_.kasalar, opts_.default_kasa);
  for (const auto& n : names) kasa_->addItem(qs(n));
  // The kasa the dialog itself last proposed, kept apart from what the user picks: set_kasalar
  // compares against it, and run returns it after a cancel.
  last_preset_ = pick_default_kasa(names, opts_.default_kasa);
  kasa_->setEditable(true);
  kasa_->setCurrentText(qs(last_preset_));
  mode->addWidget(kapali_option_);
  mode->addWidget(kasa_);
  mode->addWidget(acik_option_);
  mode->addStretch(1);
  col->addLayout(mode);
  (kapali_ ? kapali_option_ : acik_option_)->setChecked(true);
  connect(kapali_option_, &QRadioButton::toggled, this, [this](bool on) { set_kapali(on); });

  auto* buttons = new QHBoxLayout();
  buttons->addWidget(secondary_button(this, QStringLiteral("Vazgeç"), [this] { reject(); }));
  // Paging buttons and the count on the transfer button appear only when there is more than one
  // draft.
  if (drafts_.size() > 1) {
    buttons->addWidget(secondary_button(this, QStringLiteral("◀  Önceki"), [this] { previous(); }));
    buttons->addWidget(secondary_button(this, QStringLiteral("Sonraki  ▶"), [this] { next(); }));
  }
  buttons->addStretch(1);
  buttons->addWidget(label(this, QStringLiteral("Aktar = Wolvox’a yaz."), theme_.ft(Type::caption),
                           Color::text_muted));
  const QString aktar = drafts_.size() > 1 ? QStringLiteral("Aktar (%1)").arg(drafts_.size()) : QStringLiteral("Aktar");
  ok_ = primary_button(this, aktar, [this] { confirm(); });
  ok_->setToolTip(QStringLiteral("Taslakları Wolvox'a yaz (Enter)"));
  ok_->setDefault(true);
  buttons->addWidget(ok_);
  col->addLayout(buttons);
  // Comes last because it needs both the filled kasa list and the mode.
  update_kasa_state();
}

// Takes a finished page whose parent is this dialog. On the first call there is no page to remove.
void InvoicePreviewDialog::replace_paper(QWidget* paper) {
  if (paper_) {
    paper_slot_->removeWidget(paper_);
    paper_->hide();  // at once: the deletion waits for the event loop, and both pages would show
    // Deleting at once would be wrong here: a double click in the overview table leads to this
    // line while that table, a child of the old page, is still emitting its signal.
    paper_->deleteLater();
  }
  paper_ = paper;
  paper_slot_->addWidget(paper_);
}

void InvoicePreviewDialog::show_overview() {
  index_ = kOverview;
  const PreviewOverview o = preview_overview(drafts_);
  auto* paper = new QFrame(this);
  paper->setObjectName(QStringLiteral("preview_overview"));
  QVBoxLayout* col = striped_column(paper);
  col->addWidget(label(paper, QStringLiteral("Aktarım özeti"), theme_.ft(Type::title)));
  col->addWidget(label(paper, qs(o.headline()), theme_.ft(Type::body_bold)));
  // Red if any draft is refused, normal text if there are only warnings, muted if there is
  // neither.
  auto* findings = label(paper, qs(o.findings()), theme_.ft(Type::body),
                         o.refused > 0 ? Color::danger : (o.with_warnings > 0 ? Color::text : Color::text_muted));
  findings->setObjectName(QStringLiteral("preview_overview_findings"));
  col->addWidget(findings);
  auto* table = overview_table(theme_, paper, o);
  // Rows show positions from 1 while drafts_ counts from 0: the row with 3 in its first cell opens
  // index 2.
  connect(table, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { show_draft(item->text(0).toInt() - 1); });
  col->addWidget(table, 1);
  col->addWidget(label(paper,
                       QStringLiteral("Taslakları tek tek görmek için «Sonraki ▶» veya satıra çift tıklayın. "
                                      "Aktarılamaz taslaklar aktarımda hata olarak listelenir; diğerleri yazılır."),
                       theme_.ft(Type::caption), Color::text_muted));
  replace_paper(paper);
}

// Expects the overview's index or a valid index into drafts_; nothing below checks the range. The
// callers pass 0, a table position less one, or what step computed.
void InvoicePreviewDialog::show_draft(int index) {
  if (drafts_.empty()) return;
  // Lets step treat the overview like any other page.
  if (index == kOverview && drafts_.size() > 1) {
    show_overview();
    return;
  }
  index_ = index;
  // The texts on the page are prepared here, and the code below only lays them out. Today's date
  // is passed in on each build, so a page opened after midnight carries the new date.
  const PreviewPage page =
      preview_page(drafts_[static_cast<size_t>(index)], static_cast<size_t>(index), drafts_.size(),
                   opts_, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toStdString());
  auto* paper = new QFrame(this);
  QVBoxLayout* col = striped_column(paper);
  auto* head = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  titles->addWidget(label(paper, QStringLiteral("YURT İÇİ SATIŞ FATURASI"), theme_.ft(Type::title)));
  titles->addWidget(label(paper, qs(page.heading), theme_.ft(Type::caption), Color::text_muted));
  head->addLayout(titles, 1);
  head->addWidget(label(paper, QStringLiteral("TASLAK"), theme_.ft(Type::caption_bold), Color::warning));
  col->addLayout(head);
  auto* band = new QHBoxLayout();
  band->setSpacing(theme_.space(Space::xl));
  for (const auto& [name, value] : page.band) {
    auto* cell = new QVBoxLayout();
    cell->addWidget(label(paper, qs(name), theme_.ft(Type::caption), Color::text_muted));
    cell->addWidget(label(paper, qs(value), theme_.ft(Type::body_bold)));
    band->addLayout(cell);
  }
  band->addStretch(1);
  col->addLayout(band);
  add_findings(theme_, paper, col, page);
  // The table has the only stretch in this column, so extra window height shows more lines while
  // the notes and totals keep their size.
  col->addWidget(product_table(theme_, paper, page), 1);
  col->addWidget(label(paper, qs(page.stock_note), theme_.ft(Type::caption), Color::text_muted));
  if (!page.transfer_note.empty())
    col->addWidget(label(paper, qs(page.transfer_note), theme_.ft(Type::caption), Color::info));
  auto* totals_row = new QHBoxLayout();
  totals_row->addStretch(1);
  totals_row->addWidget(totals_block(theme_, paper, page));
  col->addLayout(totals_row);
  replace_paper(paper);
}

void InvoicePreviewDialog::step(int delta) {
  const int n = draft_count();
  if (n <= 1) return;
  // The overview is one more page in the round, before the first draft.
  const int pages = n + 1;
  // The index is shifted by one so that the overview, index -1, becomes page 0. With 3 drafts
  // there are 4 pages: back from the overview is (-1 + 1 - 1 + 4) % 4 - 1 = 2, the last draft, and
  // forward from there is 8 % 4 - 1 = -1, the overview again. Adding pages keeps the left operand
  // of % from going negative.
  show_draft((index_ + 1 + delta + pages) % pages - 1);
}

// Left picks Kapalı and Right picks Açık, whichever of the two has the focus. It returns true even
// if that option was already chosen, so the key does not turn the page as well.
bool InvoicePreviewDialog::arrow_on_option(int delta) {
  QWidget* focus = focusWidget();
  if (focus != kapali_option_ && focus != acik_option_) return false;
  QRadioButton* target = delta < 0 ? kapali_option_ : acik_option_;
  set_kapali(target == kapali_option_);
  target->setFocus(Qt::TabFocusReason);
  return true;
}

void InvoicePreviewDialog::set_kapali(bool kapali) {
  kapali_ = kapali;
  // Checking a button fires toggled, which calls this method again with the same value; by then
  // the button matches, so the recursion stops after one level. The partner is checked, because an
  // exclusive button cannot be unchecked directly.
  if (kapali_option_->isChecked() != kapali) (kapali ? kapali_option_ : acik_option_)->setChecked(true);
  update_kasa_state();
}

// Has to run after each change of the mode or of the number of names, the two inputs of the state.
// A state that is neither disabled nor free_text leaves an enabled list to pick from.
void InvoicePreviewDialog::update_kasa_state() {
  const KasaBoxState state = kasa_box_state(kapali_, kasa_->count() > 0);
  kasa_->setEnabled(state != KasaBoxState::disabled);
  kasa_->setEditable(state == KasaBoxState::free_text);
}

// Trimmed, so that a box holding nothing but spaces counts as empty in confirm.
QString InvoicePreviewDialog::kasa_text() const { return kasa_->currentText().trimmed(); }

// Takes a new list of names while the dialog already exists. set_kasalar_update decides what
// changes, and this method carries it out on the box.
void InvoicePreviewDialog::set_kasalar(const std::vector<std::string>& names,
                                       const std::optional<std::string>& default_kasa) {
  // The current text is read before clear() wipes it, so the decision can take the user's entry
  // into account.
  const KasaUpdate up = set_kasalar_update(names, default_kasa, last_preset_, kasa_text().toStdString());
  if (up.replace_list) {
    kasa_->clear();
    for (const auto& n : up.names) kasa_->addItem(qs(n));
    // A text that is not among the new names gives index -1, which leaves nothing selected.
    kasa_->setCurrentIndex(kasa_->findText(qs(up.text)));
  }
  if (up.remember) last_preset_ = up.text;
  update_kasa_state();
  // Comes after the state update, which decides whether the box accepts typed text at all. After a
  // replaced list the selection above already stands.
  if (!up.replace_list && kasa_->isEditable()) kasa_->setCurrentText(qs(up.text));
}

// Returns false and leaves the dialog open when the chosen mode needs a kasa and none is given. In
// the other mode an empty kasa is accepted.
bool InvoicePreviewDialog::confirm() {
  const QString kasa = kasa_text();
  if (kapali_ && kasa.isEmpty()) {
    prompter_.warning(this, QStringLiteral("Kasa"),
                      QStringLiteral("Kapalı aktarım için bir kasa seçin.\n"
                                     "«Açık» = cariye borç yazılır, kasa tahsilatı yazılmaz."));
    return false;
  }
  // Filled before accept(), which ends the modal loop that run is waiting in.
  result_ = {true, kapali_, kasa.toStdString()};
  accept();
  return true;
}

void InvoicePreviewDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog is shown again after being minimised or hidden; raising it and moving the focus are
  // for the first time only, so later the user's focus stays where it was.
  if (shown_) return;
  shown_ = true;
  // Possible from here on, as the native window that bring_to_front works on exists once the
  // dialog is being shown.
  bring_to_front(this, 250);
  ok_->setFocus(Qt::ActiveWindowFocusReason);
}

void InvoicePreviewDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    // Both Enter keys lead to confirm when the focused widget has not used them. Other keys go to
    // QDialog, which closes the dialog on Escape.
    case Qt::Key_Enter: confirm(); return;
    default: QDialog::keyPressEvent(event);
  }
}

InvoicePreviewResult InvoicePreviewDialog::run() {
  // Blocks until the dialog closes. If it is already on screen no second modal loop is started,
  // and the result is taken as it stands.
  if (!isVisible()) exec();
  InvoicePreviewResult r = result_;
  // After a cancel the mode and kasa are the default mode and the last preset, not what the user
  // had clicked before giving up.
  if (!r.confirmed) r = {false, opts_.default_kapali, last_preset_};
  return r;
}

}  // namespace qorvel::ui

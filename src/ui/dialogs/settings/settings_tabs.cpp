/*
 * Builds the settings tabs from a nested table of tabs, cards and rows, and copies values between
 * the widgets and a SettingsForm. Each row creates its widget and records it in SettingsWidgets,
 * for most rows paired with a pointer to the form member it edits. Reading and writing then loop
 * over those pairs, so a plain text or check row needs no code of its own. Button presses and
 * source clicks leave through SettingsCallbacks. read and write need a finished build, because the
 * two combo box pointers are set only there.
 */
#include "ui/dialogs/settings/settings_tabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {

namespace {

// text and secret rows become line edits and check rows check boxes. The last two kinds are combo
// boxes, each kept in its own SettingsWidgets pointer instead of a list.
enum class RowKind { text, secret, check, filter_mode, fatura_kesildi };

// The kind decides which member pointer is set: `text` for text and secret rows, `flag` for check
// rows, neither for the two combo box rows.
struct RowSpec {
  const char* label;
  RowKind kind;
  TextMember text = nullptr;
  FlagMember flag = nullptr;
  Finder finder = Finder::none;
};
struct CardSpec {
  const char* title;
  std::vector<RowSpec> rows;
};
struct TabSpec {
  const char* name;
  std::vector<CardSpec> cards;
};

RowSpec text(const char* label, TextMember m, Finder f = Finder::none) {
  return {label, RowKind::text, m, nullptr, f};
}
// The members left out of the braces take their initialisers, so a password row has no find
// button.
RowSpec secret(const char* label, TextMember m) { return {label, RowKind::secret, m}; }
RowSpec check(const char* label, FlagMember m) { return {label, RowKind::check, nullptr, m}; }

using F = SettingsForm;

// Tabs, cards and rows appear on screen in this order. Every SettingsForm member needs a row here:
// read() starts from a default form, so a member without one would come back as its default and be
// saved that way.
const std::vector<TabSpec>& tab_specs() {
  static const std::vector<TabSpec> tabs{
      {"Kaynak",
       {{"Bekleme kaynağı (tek seçim)",
         {check("SQL Server — bekleme + ERP INSERT SQL’e", &F::sql_on),
          check("Firebird — bekleme + ERP INSERT Firebird’a (.fdb)", &F::fb_on)}},
        {"Firebird bağlantısı",
         {text("Host", &F::fb_host), text("Port", &F::fb_port),
          text("Database (.fdb)", &F::fb_database, Finder::fdb), text("Kullanıcı", &F::fb_user),
          secret("Parola", &F::fb_password)}}}},
      {"SQL / ERP",
       {{"Bağlantı",
         {text("Sunucu", &F::sql_server, Finder::server),
          text("Veritabanı", &F::sql_database, Finder::database), text("Kullanıcı", &F::sql_user),
          secret("Parola", &F::sql_password), text("Wolvox DB (fatura)", &F::wolvox_db_2023),
          text("Wolvox DB (stokhr)", &F::wolvox_db_2021)}},
        {"Bekleme filtresi",
         {text("Bekleme tablosu", &F::bekleme_table), {"Filtre modu", RowKind::filter_mode},
          text("Şube kodu", &F::sube_kodu, Finder::sube),
          text("Kaydeden (virgülle)", &F::kaydeden_filter, Finder::kaydeden)}}}},
      {"Fatura",
       {{"Genel",
         {check("ERP fatura aktarımı açık", &F::invoice_on), text("Evrak şablon (TRG)", &F::evrak_no_trg),
          text("Evrak şablon (Manisa)", &F::evrak_no_man), text("Kaydeden", &F::kaydeden)}},
        {"Kasa / depo",
         {text("Varsayılan kasa", &F::kasa_adi, Finder::kasa), text("Kasa (TRG)", &F::kasa_adi_trg, Finder::kasa),
          text("Kasa (Manisa)", &F::kasa_adi_man, Finder::kasa), text("Depo adı", &F::depo_adi, Finder::depo)}},
        {"Davranış",
         {check("Kapalı fatura (tahsilat + KASAHR; borç her zaman yazılır)", &F::kapali_fatura),
          check("Stok kontrolü (uyarı; yine de aktarılabilir)", &F::stok_kontrol)}}}},
      {"Gelişmiş",
       {{"ERP kodları",
         {text("SOURCE_APP", &F::source_app), text("CARIHR borç ISLEM_TURU", &F::carihr_borc),
          text("CARIHR tahsilat ISLEM_TURU", &F::carihr_tahsilat), text("BLSAYACKODU", &F::blsayackodu),
          text("ODBC sürücü (boş = otomatik)", &F::driver), {"Fatura yazdırıldı", RowKind::fatura_kesildi}}}}},
  };
  return tabs;
}

QString pad2(const char* name) { return QStringLiteral("  %1  ").arg(QString::fromUtf8(name)); }

QString finder_text(Finder f) { return f == Finder::fdb ? QStringLiteral("📂 Seç") : QStringLiteral("Bul"); }

// "Kaydet" on the right of the four others; in compact mode across the width
// with the others in a row below it.
ActionBar build_action_bar(const Theme& theme, QWidget* parent, QVBoxLayout* into,
                           const std::function<void(Action)>& act) {
  ActionBar bar;
  // The click handlers hold their own copy of `act`, because the buttons live on after this call
  // has returned.
  auto button = [&](const char* label, Action a, bool primary = false) {
    const QString t = QString::fromUtf8(label);
    return primary ? primary_button(parent, t, [act, a] { act(a); })
                   : secondary_button(parent, t, [act, a] { act(a); });
  };
  bar.probe = button("DB kontrol", Action::probe);
  bar.test_sql = button("Test SQL", Action::test_sql);
  bar.test_fb = button("Test FB", Action::test_fb);
  bar.reload = button("Yükle", Action::reload);
  bar.save = button("Kaydet", Action::save, true);
  auto* row = new QHBoxLayout();
  row->setSpacing(theme.space(Space::sm));
  for (QPushButton* b : {bar.probe, bar.test_sql, bar.test_fb, bar.reload}) row->addWidget(b);
  if (theme.is_compact_ui()) {
    into->addWidget(bar.save);
    // Equal stretch factors let the four buttons share the full width.
    for (QPushButton* b : {bar.probe, bar.test_sql, bar.test_fb, bar.reload}) row->setStretchFactor(b, 1);
    into->addLayout(row);
  } else {
    // The stretch takes up the free width and so pushes the save button to the right edge.
    row->addStretch(1);
    row->addWidget(bar.save);
    into->addLayout(row);
  }
  return bar;
}

// The value is stored as item data beside the label, so read() and select_data work with "sube" or
// true and the label can be reworded freely.
QComboBox* choice(QWidget* parent, const std::vector<std::pair<const char*, QVariant>>& entries) {
  auto* box = new QComboBox(parent);
  for (const auto& [label, value] : entries) box->addItem(QString::fromUtf8(label), value);
  return box;
}

void add_row(QWidget* card, QGridLayout* grid, const RowSpec& layout_row, SettingsWidgets& w,
             const SettingsCallbacks& cb) {
  // Read once, before anything is added, because adding widgets makes the count grow; label, field
  // and button then share one row below the previous ones.
  const int r = grid->rowCount();
  const QString label = QString::fromUtf8(layout_row.label);
  if (layout_row.kind == RowKind::check) {
    auto* box = new QCheckBox(label, card);
    // A check box carries its own label, so it spans all three columns and skips the label cell
    // below.
    grid->addWidget(box, r, 0, 1, 3);
    w.checks.emplace_back(layout_row.flag, box);
    if (layout_row.flag == &F::sql_on || layout_row.flag == &F::fb_on) {
      const bool sql = layout_row.flag == &F::sql_on;
      // clicked is emitted for user clicks but not for setChecked, so write() can set both boxes
      // without calling source_clicked.
      QObject::connect(box, &QCheckBox::clicked, card, [cb, sql](bool on) { cb.source_clicked(sql, on); });
    }
    return;
  }
  grid->addWidget(new QLabel(label, card), r, 0);
  QWidget* field = nullptr;
  if (layout_row.kind == RowKind::filter_mode) {
    // These strings are the values settings_payload compares with; a changed spelling of
    // "kaydeden" would be saved as "sube".
    w.filter_mode = choice(card, {{"Şube bazlı", "sube"}, {"Kaydeden bazlı", "kaydeden"}});
    field = w.filter_mode;
  } else if (layout_row.kind == RowKind::fatura_kesildi) {
    w.fatura_kesildi = choice(card, {{"Hayır", false}, {"Evet", true}});
    field = w.fatura_kesildi;
  } else {
    auto* edit = new QLineEdit(card);
    if (layout_row.kind == RowKind::secret) edit->setEchoMode(QLineEdit::Password);
    w.edits.emplace_back(layout_row.text, edit);
    field = edit;
  }
  grid->addWidget(field, r, 1);
  if (layout_row.finder != Finder::none) {
    const Finder f = layout_row.finder;
    const TextMember m = layout_row.text;
    // The member is passed along with the finder because several fields share one kind: the three
    // cash-box rows all use Finder::kasa and differ only in `m`. The handler copies what it needs
    // and keeps no reference to the row.
    QPushButton* find = secondary_button(card, finder_text(f), [cb, f, m] { cb.find(f, m); });
    grid->addWidget(find, r, 2);
    w.finders.emplace_back(m, find);
  }
}

QWidget* build_tab(const Theme& theme, const TabSpec& tab, SettingsWidgets& w, const SettingsCallbacks& cb) {
  // Created without a parent; addTab in build_settings_tabs takes ownership.
  auto* page = new QWidget();
  auto* col = new QVBoxLayout(page);
  const int pad = theme.space(Space::page_x);
  col->setContentsMargins(pad, theme.space(Space::sm), pad, theme.space(Space::sm));
  col->setSpacing(theme.space(Space::sm));
  // Every tab gets its own set of buttons, so a change to a button's state has to go through all
  // of w.bars.
  w.bars.push_back(build_action_bar(theme, page, col, cb.action));

  // Cards scroll under the bar, so the bar stays in view on a short screen.
  auto* scroll = new QScrollArea(page);
  // Lets the inner widget follow the width of the scroll area, so the fields stretch with the
  // window.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* inner = new QWidget(scroll);
  // The name ties the style rule below to this one widget; a rule without a selector would also
  // reach the cards and fields inside it.
  inner->setObjectName(QStringLiteral("settings_page"));
  inner->setStyleSheet(QStringLiteral("QWidget#settings_page { background: transparent; }"));
  auto* cards = new QVBoxLayout(inner);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(theme.space(Space::md));
  const int label_chars = theme.is_compact_ui() ? 16 : 22;
  // A width in characters follows the theme font: with a digit 8 pixels wide, 22 characters give
  // 176 pixels and the compact 16 give 128. Each card has its own grid, so this shared minimum is
  // what lines up their field columns, as long as no label is wider.
  const int label_width = QFontMetrics(theme.ft(Type::body)).horizontalAdvance(QLatin1Char('0')) * label_chars;
  for (const CardSpec& card_layout : tab.cards) {
    Card card = make_card(theme, inner, pad2(card_layout.title));
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(theme.space(Space::sm));
    grid->setVerticalSpacing(theme.space(Space::xs));
    grid->setColumnMinimumWidth(0, label_width);
    grid->setColumnStretch(1, 1);
    for (const RowSpec& row : card_layout.rows) add_row(card.frame, grid, row, w, cb);
    card.body->addLayout(grid);
    cards->addWidget(card.frame);
  }
  // Takes the spare height, so the cards stay at the top instead of spreading apart.
  cards->addStretch(1);
  // Called once the layout is in place, as QScrollArea requires the widget's layout to be set
  // before setWidget.
  scroll->setWidget(inner);
  col->addWidget(scroll, 1);
  return page;
}

// Linear search by member pointer. Gives null when no pair matches, for example when finder() is
// asked about a field without a find button, so callers must check.
template <class M, class W>
W* find_in(const std::vector<std::pair<M, W*>>& list, M m) {
  for (const auto& [member, widget] : list)
    if (member == m) return widget;
  return nullptr;
}

void select_data(QComboBox* box, const QVariant& value) {
  // findData gives -1 for an unknown value; the first entry is then selected, so an unexpected
  // filter mode shows as "Şube bazlı".
  const int i = box->findData(value);
  box->setCurrentIndex(i < 0 ? 0 : i);
}

}  // namespace

QLineEdit* SettingsWidgets::edit(TextMember m) const { return find_in(edits, m); }
QCheckBox* SettingsWidgets::check(FlagMember m) const { return find_in(checks, m); }
QPushButton* SettingsWidgets::finder(TextMember m) const { return find_in(finders, m); }

SettingsForm SettingsWidgets::read() const {
  SettingsForm form;
  // Texts are copied as typed; trimming is left to settings_payload and the checks.
  for (const auto& [member, edit] : edits) form.*member = edit->text().toStdString();
  for (const auto& [member, box] : checks) form.*member = box->isChecked();
  form.filter_mode = filter_mode->currentData().toString().toStdString();
  form.fatura_kesildi = fatura_kesildi->currentData().toBool();
  return form;
}

void SettingsWidgets::write(const SettingsForm& form) const {
  for (const auto& [member, edit] : edits) edit->setText(QString::fromStdString(form.*member));
  // Sets each box on its own without applying the pair rule, so the form passed in should already
  // have at most one source on.
  for (const auto& [member, box] : checks) box->setChecked(form.*member);
  select_data(filter_mode, QString::fromStdString(form.filter_mode));
  select_data(fatura_kesildi, form.fatura_kesildi);
}

// The returned struct holds plain pointers to widgets owned by the Qt parent chain, so they are
// valid only while the tab widget exists.
SettingsWidgets build_settings_tabs(const Theme& theme, QWidget* parent, const SettingsCallbacks& cb) {
  SettingsWidgets w;
  w.tabs = new QTabWidget(parent);
  // The same `w` goes through every tab, so its lists gather the fields of all tabs and one read()
  // covers the whole window.
  for (const TabSpec& tab : tab_specs()) w.tabs->addTab(build_tab(theme, tab, w, cb), pad2(tab.name));
  return w;
}

}  // namespace qorvel::ui

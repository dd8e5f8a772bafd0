// The look that the theme gives real widgets: disabled controls, the
// progress fill, column widths, Qt's own Turkish texts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "qt_app.h"
#include "ui/main/app_rules.h"
#include "ui/main/qt_translations.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_widgets.h"

namespace qorvel::ui {
namespace {

// Each test starts with the theme applied for a 1366 x 768 screen. Members are built in
// declaration order, and Qt needs its application object before the first widget, so app has to
// stay above host.
class ThemeLookTest : public ::testing::Test {
 protected:
  void SetUp() override { theme = apply_theme(&host, Extent{1366, 768}); }
  // Grabs the widget at its size hint, but no smaller than 160 x 30. QImage comparison looks at
  // size as well as pixels, so pictures are only worth comparing when both were taken at the same
  // size. Polishing first makes sure the style is applied before the grab.
  static QImage shot(QWidget* w) {
    w->resize(w->sizeHint().expandedTo(QSize(160, 30)));
    w->ensurePolished();
    return w->grab().toImage();
  }
  QApplication& app = test::qt_app();  // before any widget
  QWidget host;
  Theme theme;
};

// Each control is grabbed enabled and then disabled, and the two pictures must differ. The palette
// checks below cover text that is drawn from palette colours, where the disabled and active groups
// could be equal without any control here showing it.
TEST_F(ThemeLookTest, DisabledControlsLookDisabled) {
  QLineEdit line(QStringLiteral("MERKEZ KASA"));
  QComboBox combo;
  combo.addItem(QStringLiteral("MERKEZ KASA"));
  QPushButton* primary = primary_button(nullptr, QStringLiteral("Aktar"));
  QPushButton* secondary = secondary_button(nullptr, QStringLiteral("Yenile"));
  // These two buttons have no parent, so no Qt parent deletes them; the array does so at the end
  // of the test, also when an expectation fails.
  std::unique_ptr<QWidget> owned[] = {std::unique_ptr<QWidget>(primary), std::unique_ptr<QWidget>(secondary)};
  for (QWidget* w : std::initializer_list<QWidget*>{&line, &combo, primary, secondary}) {
    const QImage enabled = shot(w);
    w->setEnabled(false);
    EXPECT_NE(shot(w), enabled) << w->metaObject()->className();
  }
  const QPalette pal = QApplication::palette();
  EXPECT_NE(pal.color(QPalette::Disabled, QPalette::Text), pal.color(QPalette::Active, QPalette::Text));
  EXPECT_NE(pal.color(QPalette::Disabled, QPalette::WindowText),
            pal.color(QPalette::Active, QPalette::WindowText));
}

TEST_F(ThemeLookTest, KeyboardFocusIsDrawnOnButtonsAndLists) {
  QWidget window;
  auto* col = new QVBoxLayout(&window);
  QPushButton* buttons[] = {primary_button(&window, QStringLiteral("Aktar")),
                            secondary_button(&window, QStringLiteral("Yenile")),
                            danger_button(&window, QStringLiteral("Sil"))};
  for (QPushButton* b : buttons) col->addWidget(b);
  auto* list = new QTreeWidget(&window);
  new QTreeWidgetItem(list, {QStringLiteral("1001")});
  col->addWidget(list);
  // The line edit holds the focus while the "before" picture is taken. Without it the first button
  // might already own the focus and both pictures would show the ring.
  auto* other = new QLineEdit(&window);
  col->addWidget(other);
  window.show();
  window.activateWindow();
  // hasFocus() is true only inside the active window, so the test stops here if the window system
  // does not activate the window within two seconds.
  ASSERT_TRUE(test::wait_until([&] { return window.isActiveWindow(); }, 2000));
  for (QWidget* w : std::initializer_list<QWidget*>{buttons[0], buttons[1], buttons[2], list}) {
    // The focus moves with the Tab reason both ways, as it would from the keyboard, and the
    // pending events are handled before each grab so that the picture shows the settled state.
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage before = w->grab().toImage();
    const QSize size = w->size();
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(w->hasFocus());
    EXPECT_NE(w->grab().toImage(), before) << w->metaObject()->className();
    EXPECT_EQ(w->size(), size);  // the ring takes no room of its own
  }
}

// Both entries carry the same text, so the enabled state is what should set their pictures apart.
TEST_F(ThemeLookTest, DisabledMenuEntryIsDrawnFaded) {
  QMenu menu;
  QAction* on = menu.addAction(QStringLiteral("Aktarım logu"));
  QAction* off = menu.addAction(QStringLiteral("Aktarım logu"));
  off->setEnabled(false);
  menu.ensurePolished();
  menu.adjustSize();
  const QImage image = menu.grab().toImage();
  const QRect a = menu.actionGeometry(on);
  const QRect b = menu.actionGeometry(off);
  // The second cut takes its size from the first entry. Two images of unequal size compare as
  // different, which would let the check pass without any fading.
  EXPECT_NE(image.copy(a), image.copy(QRect(b.topLeft(), a.size())));
}

TEST_F(ThemeLookTest, ProgressFillStandsOutFromItsTrack) {
  EXPECT_GE(contrast_ratio(kProgressFill, kProgressTrack), 3.0);
  EXPECT_LT(contrast_ratio(Color::tree_select, Color::surface), 3.0);  // the old fill
  // The value 5 of 0 to 10 fills half of the 200 pixels, so the edge lies near x = 100. Sampling
  // at 50 and 150, halfway down, stays clear of that edge and of the borders, and the hidden text
  // cannot cover a sampled pixel.
  QProgressBar bar;
  bar.setTextVisible(false);
  bar.setRange(0, 10);
  bar.setValue(5);
  bar.resize(200, 20);
  const QImage image = bar.grab().toImage();
  EXPECT_EQ(image.pixelColor(50, 10), color(kProgressFill));
  EXPECT_EQ(image.pixelColor(150, 10), color(kProgressTrack));
}

// Turkish pairs i with İ and ı with I. Upper-casing without that rule would turn "Cari" into
// "CARI", so the first case fails if the locale is dropped. The emoji and the two spaces must come
// through unchanged.
TEST_F(ThemeLookTest, ChipCaptionsAreUpperCasedAsTurkish) {
  QHBoxLayout row(&host);
  struct Case { const char* label; const char* caption; };
  for (const Case& c : {Case{"👤  Cari", "👤  CARİ"}, Case{"📦  Ürün", "📦  ÜRÜN"}, Case{"ılık", "ILIK"}}) {
    QLabel* value = make_summary_chip(theme, &host, &row, QString::fromUtf8(c.label), Color::chip_cari_bg);
    // The helper returns the value label, so the caption is reached through the parent they share;
    // it is expected to be the first label found there.
    const QList<QLabel*> labels = value->parentWidget()->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.front()->text(), QString::fromUtf8(c.caption));
  }
}

TEST_F(ThemeLookTest, ContrastRatioOfKnownPairs) {
  EXPECT_NEAR(contrast_ratio(Color::surface, Color::surface), 1.0, 1e-9);
  // Worked out: 0x3c is 60, and 60 / 255 is about 0.235, which linearises to a luminance near
  // 0.045. White has 1.0, so the ratio is 1.05 / 0.095, about 11.03, within the tolerance of 0.1.
  EXPECT_NEAR(contrast_ratio(Color::text, Color::surface), 11.0, 0.1);  // #3c3c3c on white
}

TEST_F(ThemeLookTest, TextOnColouredFillsReadsAtFourAndAHalfToOne) {
  struct Pair {
    Color text, fill;
    const char* where;
  };
  std::vector<Pair> pairs = {
      {Color::primary_text, Color::primary, "primary button"},
      {Color::primary_text, Color::primary_hover, "primary button, hovered"},
      {Color::secondary_text, Color::secondary, "secondary button"},
      {Color::primary_text, Color::danger, "danger button"},
      {Color::primary_text, Color::danger_pressed, "danger button, pressed"},
      {Color::danger, Color::danger_bg, "refused rows"},
      {Color::danger, Color::danger_soft, "mismatch rows"},
      {Color::primary, Color::success_bg, "success rows"},
      {Color::warning, Color::accent_soft, "warning notes"},
      {Color::text, Color::accent_soft, "findings"},
  };
  // The status line takes its colours from tone_colors(), so its four pairs are read from there
  // instead of being repeated in the table. A changed tone is then checked without touching this
  // test.
  for (Tone t : {Tone::normal, Tone::warning, Tone::success, Tone::error})
    pairs.push_back({tone_colors(t).text, tone_colors(t).fill, "status line"});
  for (const Pair& p : pairs)
    EXPECT_GE(contrast_ratio(p.text, p.fill), 4.5) << p.where << ": " << color_hex(p.text) << " on " << color_hex(p.fill);
}

TEST(ColumnFit, ShortRoomIsTakenFromColumnsAboveTheirLeastOnly) {
  struct Case {
    int room;
    std::vector<int> widths;
  };
  const std::vector<int> bases{36, 78, 150, 88, 120};
  // The bases add up to 472 and the leasts to 392. Columns 1 and 3 may stretch, but their least
  // equals their base, so they have nothing to give when room is short.
  const std::vector<int> leasts{36, 78, 90, 88, 100};  // two names give up 60 and 20
  const std::vector<bool> stretch{false, true, true, true, true};
  for (const Case& c : {Case{472, {36, 78, 150, 88, 120}},   // exactly the bases
                        Case{452, {36, 78, 135, 88, 115}},   // 20 short: 15 and 5
                        Case{392, {36, 78, 90, 88, 100}},    // at the leasts
                        Case{300, {36, 78, 90, 88, 100}}}) {  // less: the leasts, scrolled
    EXPECT_EQ(fit_column_widths(bases, stretch, c.room, leasts), c.widths) << c.room;
  }
  EXPECT_EQ(fit_column_widths(bases, stretch, 300), bases);  // no leasts: none shrinks
}

TEST(ColumnFit, ExtraRoomGoesToStretchingColumnsOnly) {
  struct Case {
    int room;
    std::vector<int> widths;
  };
  const std::vector<int> bases{36, 78, 150, 88};
  const std::vector<bool> stretch{false, true, true, true};
  for (const Case& c : {Case{200, {36, 78, 150, 88}},        // too narrow: bases, scrolled
                        Case{352, {36, 78, 150, 88}},        // exactly the bases
                        Case{668, {36, 156, 300, 176}}}) {   // 316 extra in proportion
    EXPECT_EQ(fit_column_widths(bases, stretch, c.room), c.widths) << c.room;
  }
}

TEST_F(ThemeLookTest, ListColumnsNeverShrinkBelowTheirWidthOrHeading) {
  QTreeWidget tree;
  configure_tree(theme, &tree);
  // The third column asks for 40 pixels under a much longer heading, so its width has to come from
  // the heading. The first is fixed and must keep 36 in both the narrow and the wide window.
  set_tree_columns(&tree, {{QStringLiteral("☑"), 36, false, Qt::AlignHCenter},
                           {QStringLiteral("#  BLKODU"), 78, true, Qt::AlignLeft},
                           {QStringLiteral("💰  Toplam Tutar Uzun Başlık"), 40, true, Qt::AlignRight}});
  tree.resize(120, 200);
  tree.show();
  QApplication::processEvents();
  EXPECT_EQ(tree.columnWidth(0), 36);
  EXPECT_GE(tree.columnWidth(1), 78);
  EXPECT_GE(tree.columnWidth(2), tree.header()->sectionSizeHint(2));
  EXPECT_GT(tree.columnWidth(2), 40);
  EXPECT_GT(tree.header()->length(), tree.viewport()->width());  // scrolls sideways instead
  tree.resize(900, 200);
  QApplication::processEvents();
  EXPECT_EQ(tree.header()->length(), tree.viewport()->width());  // extra room shared out
  EXPECT_EQ(tree.columnWidth(0), 36);
}

TEST_F(ThemeLookTest, CutCellShowsItsFullTextAsToolTip) {
  QTreeWidget tree;
  configure_tree(theme, &tree);
  // The tree is 120 pixels wide and has this one column, so the long title cannot fit in its cell
  // while the single letter can.
  set_tree_columns(&tree, {{QStringLiteral("Ünvan"), 60, true, Qt::AlignLeft}});
  const QString title = QStringLiteral("Örnek Müşteri Anonim Şirketi Merkez Şubesi");
  auto* item = new QTreeWidgetItem(&tree, {title});
  auto* short_item = new QTreeWidgetItem(&tree, {QStringLiteral("A")});
  tree.resize(120, 200);
  tree.show();
  QApplication::processEvents();
  // Sends the help event straight to the viewport, where item views handle tool tips, with the
  // centre of the item's row in viewport coordinates. An earlier tip is hidden first, and an empty
  // string stands for no visible tip.
  auto tip_at = [&](QTreeWidgetItem* it) {
    QToolTip::hideText();
    const QPoint at = tree.visualItemRect(it).center();
    QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tip_at(short_item), QString());  // whole: no tip
  EXPECT_EQ(tip_at(item), title);
}

TEST(QtTranslations, StandardButtonsReadTurkish) {
  QApplication& app = test::qt_app();
  ASSERT_TRUE(install_qt_translations(app));
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                       QDialogButtonBox::No);
  // Button texts carry an ampersand for the keyboard mnemonic, and its place depends on the
  // translation, so it is removed before comparing.
  auto text = [&](QDialogButtonBox::StandardButton b) { return box.button(b)->text().remove('&'); };
  EXPECT_EQ(text(QDialogButtonBox::Ok), "Tamam");
  EXPECT_EQ(text(QDialogButtonBox::Cancel), "İptal");
  EXPECT_EQ(text(QDialogButtonBox::Yes), "Evet");
  EXPECT_EQ(text(QDialogButtonBox::No), "Hayır");
  // The context menu of a text field.
  QLineEdit line(QStringLiteral("metin"));
  // The caller owns the menu that createStandardContextMenu() returns. Being declared after the
  // line edit, it is also destroyed before it.
  std::unique_ptr<QMenu> menu(line.createStandardContextMenu());
  QStringList entries;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) entries << a->text().remove('&').section('\t', 0, 0);
  EXPECT_FALSE(entries.contains("Copy")) << entries.join(", ").toStdString();
  EXPECT_FALSE(entries.contains("Paste")) << entries.join(", ").toStdString();
}

}  // namespace
}  // namespace qorvel::ui

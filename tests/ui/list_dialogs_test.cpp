// The recorder filter and stock warning windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include "qt_app.h"
#include "ui/dialogs/kaydeden_filter_dialog.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/transfer/stok_uyari_dialog.h"
#include "ui/theme/theme.h"

namespace qorvel::ui {
namespace {

// Builds the two dialogs as real widgets, changes them through their accessors and reads back
// labels, results and table cells. The fixture gives each test a Theme and a ScriptedPrompter;
// message boxes land in the prompter as data, so a warning can be checked after the call. A window
// that runs its own modal loop is answered by a zero timer queued before the call that opens it.
// The last test also saves pictures of both windows.
class ListDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::qt_app(); }
  // Goes by row order, not by the order of selection, so a comparison does not depend on how the
  // rows came to be selected.
  static QStringList selected(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected()) out << list->item(i)->text();
    return out;
  }
  Theme theme;
  ScriptedPrompter prompter;
};

TEST_F(ListDialogsTest, RecorderFilterPreselectsAndKeepsTheListForm) {
  // The blank offer is dropped, which leaves two rows. "ali" matches "ALI" in another case and is
  // preselected; "VELİ" is not on offer and moves to the typed field.
  KaydedenFilterDialog dialog(theme, prompter, {"ALI", "", "Ayşe"}, "ali, VELİ");
  EXPECT_EQ(dialog.windowTitle(), "Kaydeden filtresi");
  EXPECT_EQ(dialog.list()->count(), 2);
  EXPECT_EQ(selected(dialog.list()), QStringList{"ALI"});
  EXPECT_EQ(dialog.manual_entry()->text(), "VELİ");
  EXPECT_EQ(dialog.count_label()->text(), "Seçili: 1 · Ctrl ile çoklu seçim");
  dialog.list()->selectAll();
  EXPECT_EQ(dialog.count_label()->text(), "Seçili: 2");
  dialog.list()->clearSelection();
  dialog.list()->item(0)->setSelected(true);
  dialog.confirm();
  EXPECT_EQ(dialog.result(), "ALI, VELİ");
  // The dialog's own result() holds the names and hides the one of QDialog, so the base class must
  // be named to read the exit code.
  EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
  EXPECT_EQ(dialog.focusWidget(), dialog.list());
}

TEST_F(ListDialogsTest, RecorderFilterDottedCapitalIsAnotherName) {
  KaydedenFilterDialog dialog(theme, prompter, {"ALİ"}, "ali");
  EXPECT_TRUE(selected(dialog.list()).isEmpty());
  // An unmatched current name stays in the typed field, so opening the window does not lose it.
  EXPECT_EQ(dialog.manual_entry()->text(), "ali");
}

TEST_F(ListDialogsTest, RecorderFilterNeedsOneName) {
  KaydedenFilterDialog dialog(theme, prompter, {"Ayşe"}, "");
  dialog.confirm();
  // A refused confirm leaves the result empty and the dialog usable: the same object is filled in
  // and confirmed again below.
  EXPECT_FALSE(dialog.result());
  const auto boxes = prompter.messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, MessageKind::warning);
  EXPECT_EQ(boxes[0].title, "Kaydeden");
  EXPECT_EQ(boxes[0].text, "Listeden en az bir kaydeden seçin veya altta virgülle yazın.");
  dialog.list()->item(0)->setSelected(true);
  // "ayşe" repeats the selected "Ayşe" in another case; the result names it once, in the offered
  // spelling.
  dialog.manual_entry()->setText("ayşe, Mehmet");
  dialog.confirm();
  EXPECT_EQ(dialog.result(), "Ayşe, Mehmet");
}

TEST_F(ListDialogsTest, RecorderFilterWithoutOffersTakesTypedNames) {
  KaydedenFilterDialog dialog(theme, prompter, {}, "");
  EXPECT_EQ(dialog.focusWidget(), dialog.manual_entry());
  // A semicolon separates names too, but the result is joined with commas.
  dialog.manual_entry()->setText("Mehmet; Zeynep");
  dialog.confirm();
  EXPECT_EQ(dialog.result(), "Mehmet, Zeynep");
}

TEST_F(ListDialogsTest, StockWarningAsksOnlyWhenShort) {
  // Nothing is short, so the answer must come without a window; no timer is queued here that could
  // close one.
  EXPECT_TRUE(ask_stok_yine_de_aktar(nullptr, theme, {}));
  // The next call blocks until its window closes, so the answer has to be queued first. Closing
  // the window counts as no.
  QTimer::singleShot(0, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  EXPECT_FALSE(ask_stok_yine_de_aktar(nullptr, theme, {{"ST1", "Kablo", 3, -1, ""}}));
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<StokUyariDialog*>(QApplication::activeModalWidget())) d->accept();
  });
  EXPECT_TRUE(ask_stok_yine_de_aktar(nullptr, theme, {{"ST1", "Kablo", 3, -1, ""}}));
}

TEST_F(ListDialogsTest, ScreenshotsOfBothWindows) {
  QWidget host;
  // Hides the fixture's plain theme, so both pictures are drawn with the applied one.
  const Theme theme = apply_theme(&host, Extent{1600, 1000});  // the program's look
  KaydedenFilterDialog kaydeden(theme, prompter, {"AYŞE", "Mehmet", "kasa1", "İBRAHİM", "ZEYNEP"},
                                "Mehmet, Fatma");
  kaydeden.show();
  QApplication::processEvents();
  EXPECT_TRUE(kaydeden.grab().save(QStringLiteral(QORVEL_TEST_BINARY_DIR "/kaydeden_filter_dialog.png")));

  StokUyariDialog stok(theme, {{"ST02752", "2dk7530m Ttec Micro Usb Kablosu", 2.5, 0.125, "8694470003702"},
                               {"", "Barkodlu ürün", 3, -1, "8699999999994"}});
  ASSERT_EQ(stok.table()->topLevelItemCount(), 2);
  EXPECT_EQ(stok.table()->topLevelItem(0)->text(2), "2.5");
  EXPECT_EQ(stok.table()->topLevelItem(0)->text(3), "0.125");
  // Without a stock code the first column falls back to the barcode.
  EXPECT_EQ(stok.table()->topLevelItem(1)->text(0), "8699999999994");
  EXPECT_EQ(stok.table()->topLevelItem(1)->text(3), "-1");
  stok.show();
  QApplication::processEvents();
  EXPECT_TRUE(stok.grab().save(QStringLiteral(QORVEL_TEST_BINARY_DIR "/stok_uyari_dialog.png")));

  // With the sales of the transfer, each shortage names its sale.
  StokUyariDialog named(theme, {{"ST02752", "2dk7530m Ttec Micro Usb Kablosu", 2.5, 0.125, "8694470003702"}},
                        nullptr, {"BLKODU 1003 · Yılmaz Gıda"});
  ASSERT_EQ(named.table()->columnCount(), 5);
  EXPECT_EQ(named.table()->headerItem()->text(4), "Satış");
  EXPECT_EQ(named.table()->topLevelItem(0)->text(4), "BLKODU 1003 · Yılmaz Gıda");
  // The window built without sale names keeps four columns; the fifth depends on that argument.
  EXPECT_EQ(stok.table()->columnCount(), 4);
}

}  // namespace
}  // namespace qorvel::ui

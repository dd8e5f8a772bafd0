// Every window that exists, laid out offscreen at the reduced scale of a
// 1366 x 768 screen and at full scale: no text is shown cut. The main
// window's menus are walked entry by entry, so windows that new menu entries
// open are covered as they come.
#include <gtest/gtest.h>
#include <QScrollBar>
#include <QHeaderView>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <sstream>

#include "clip_check.h"
#include "qt_app.h"
#include "sample_store.h"
#include "archive/transfer_log.h"
#include "ui/dialogs/kaydeden_filter_dialog.h"
#include "ui/dialogs/transfer_log_dialog.h"
#include "ui/main/app.h"
#include "ui/main/detail_pane.h"
#include "ui/main/main_toolbar.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/transfer/progress_dialog.h"
#include "ui/transfer/stok_uyari_dialog.h"
#include "ui/transfer/transfer_controller.h"
#include "ui/transfer/verify_result_dialog.h"

namespace qorvel::ui {
namespace {

using test::ClippedText;
using test::TempSettings;

// A screen size and the theme scale expected to follow from it. A scale below 1.0 also selects the
// compact names for screenshots and test cases.
struct ScaleCase {
  Extent screen;
  double scale;
};

// Opens the program on the sample store once per ScaleCase. Cut texts from all the windows a test
// visits gather in `found` and are turned into failures at its end, so one run names them all.
class ClippingTest : public test::WithSampleStore<::testing::TestWithParam<ScaleCase>> {
 protected:
  // The Qt application has to exist before any widget, and the settings have to be written before
  // open_app builds the main window from them. A failed ASSERT here keeps the test body from
  // running.
  void SetUp() override {
    test::qt_app();
    ASSERT_TRUE(store_->ok());
    settings.write_settings(store_->settings_json());
  }

  std::unique_ptr<QorvelApp> open_app() {
    const Extent screen = GetParam().screen;
    auto app = std::make_unique<QorvelApp>(test::quiet_app_deps(settings, prompter, screen));
    TransferDeps t;
    t.folders.app_folder = settings.env.app_data / "Qorvel";
    t.folders.exe_folder = settings.env.executable_dir;
    // The stream belongs to the fixture, so it outlives the app, which the tests hold in a local
    // variable.
    t.diagnostics = &diag;
    new TransferController(*app, t);
    // A maximised or full-screen state would get in the way of the exact size set next.
    app->setWindowState(Qt::WindowNoState);
    app->resize(screen.width, screen.height);
    app->show();
    QApplication::processEvents();
    // The panes can be balanced only once a first round of events has given them real widths; the
    // second round then applies the new division.
    app->balance_panes();
    QApplication::processEvents();
    return app;
  }

  // Lays the window out, looks for cut texts and keeps a screenshot of it.
  void check(QWidget* window) {
    window->show();
    // One layout pass may post further resize and layout events, so several rounds run before
    // anything is measured.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ++checked;
    for (const ClippedText& c : test::clipped_texts(window)) found.push_back(c);
    QString name = window->windowTitle().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                   : window->windowTitle();
    // Makes the title fit for a file name. Without Unicode properties \w covers ASCII only, so
    // "STOKHR düzelt — önizleme" becomes "STOKHR_d_zelt_nizleme". Windows whose names come out
    // alike share one file, and the later one overwrites it.
    name.replace(QRegularExpression(QStringLiteral("[^\\w]+")), QStringLiteral("_"));
    window->grab().save(QStringLiteral(QORVEL_TEST_BINARY_DIR "/window_%1_%2.png")
                            .arg(name, GetParam().scale < 1.0 ? "082" : "100"));
  }

  // Closes whatever modal window `trigger` opens, after checking it.
  void check_opened_windows(const std::function<void()>& trigger) {
    // Windows already on screen, the main window among them, must not be taken for ones the
    // trigger opened, nor be closed below.
    QSet<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) before.insert(w);
    QSet<QWidget*> seen;
    QTimer watcher;
    watcher.setInterval(20);
    // A modal window keeps trigger() from returning, so it has to be checked and closed from
    // inside its own event loop. This timer does that; if one modal window follows another, a
    // later tick picks up the next. Without it the test would hang.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || before.contains(w) || seen.contains(w)) return;
      // Entered before the check, because check() processes events and the timer may fire again
      // meanwhile; that nested tick then finds the window in `seen` and returns.
      seen.insert(w);
      check(w);
      // Rejecting ends a dialog's exec() as a cancel, so the action behind it goes no further. The
      // plain close covers modal windows that are no QDialog.
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      w->close();
    });
    watcher.start();
    trigger();
    watcher.stop();
    QApplication::processEvents();
    // Windows that are not modal let trigger() return and are still open here, so they are checked
    // now, without the timer.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || before.contains(w) || seen.contains(w)) continue;
      check(w);
      w->close();
    }
  }

  TempSettings settings;
  ScriptedPrompter prompter;
  std::ostringstream diag;
  std::vector<ClippedText> found;
  int checked = 0;
};


TEST_P(ClippingTest, NoWindowShowsACutText) {
  auto app = open_app();
  // Ties the two halves of the ScaleCase together: if the theme chose another scale for this
  // screen, the measurements and the file names would describe the wrong case.
  ASSERT_DOUBLE_EQ(app->theme().metrics().scale, GetParam().scale);
  // A record with products, a customer title and a document discount.
  for (int i = 0; i < app->tree()->topLevelItemCount(); ++i) {
    if (app->tree()->topLevelItem(i)->text(1) == "1005") app->tree()->setCurrentItem(app->tree()->topLevelItem(i));
  }
  QApplication::processEvents();
  check(app.get());
  EXPECT_TRUE(app->grab().save(QStringLiteral(QORVEL_TEST_BINARY_DIR "/main_window_%1.png")
                                   .arg(GetParam().scale < 1.0 ? "1366x768" : "1920x1080")));

  const MainToolbar& bar = app->toolbar();
  for (const QPushButton* button : {bar.aktarim, bar.arsiv, bar.sistem}) {
    for (QAction* action : dropdown_menu(button)->actions()) {
      // Disabled entries cannot be triggered, and separators open nothing.
      if (action->isSeparator() || !action->isEnabled()) continue;
      // Failures raised while this entry's windows are open then name the menu entry.
      SCOPED_TRACE(action->text().toStdString());
      check_opened_windows([action] { action->trigger(); });
    }
  }

  const Theme& theme = app->theme();
  // The windows from here on are built directly with made-up content, as a plain walk through the
  // menus does not supply them with it.
  StokUyariDialog stok(theme, {{"ST02752", "2dk7530m Ttec Micro Usb Kablosu", 2.5, 0.125, "8694470003702"}},
                       app.get());
  check(&stok);
  ProgressDialog progress(theme, app.get(), QStringLiteral("Toplu ERP aktarım"), 116);
  // An empty label is skipped by check_label, so the window gets a status text before it is
  // measured.
  progress.update(3, QStringLiteral("Aktarılıyor: BLKODU 1003…"));
  check(&progress);
  progress.close_run();
  invoice::TransferVerifyResult bad;
  bad.fatura_no = "GR0000000042";
  bad.checks = {{false, "FATURA.GENELTOPLAM", "857,00", "856,98", "fark 0,02"}};
  VerifyResultDialog verify(theme, app.get(), {bad});
  check(&verify);
  KaydedenFilterDialog kaydeden(theme, prompter, {"AYŞE", "Mehmet", "İBRAHİM"}, "Mehmet, Fatma", app.get());
  check(&kaydeden);

  // The main window and the four dialogs built above make 5, so at least 3 more must have come
  // from the menus. This catches a menu walk that silently opens nothing.
  EXPECT_GE(checked, 8);
  for (const ClippedText& c : found) ADD_FAILURE() << c;
}

// The pending list and the product list of the shown record each show every
// column, headings whole, without a sideways scroll bar.
TEST_P(ClippingTest, EveryColumnOfBothListsIsInView) {
  auto app = open_app();
  for (int i = 0; i < app->tree()->topLevelItemCount(); ++i) {
    if (app->tree()->topLevelItem(i)->text(1) == "1005") app->tree()->setCurrentItem(app->tree()->topLevelItem(i));
  }
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  // With no products the second list would have nothing to show, so the selection must have filled
  // it first.
  ASSERT_GT(app->detail().product_tree->topLevelItemCount(), 0);
  for (QTreeWidget* list : {app->tree(), app->detail().product_tree}) {
    const std::string name = list->headerItem()->text(2).toStdString();
    int sum = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
      // Two bounds work against each other: each column is at least as wide as its heading asks,
      // while all of them together stay within the viewport.
      sum += list->columnWidth(c);
      EXPECT_GE(list->columnWidth(c), list->header()->sectionSizeHint(c)) << name << " column " << c;
    }
    EXPECT_LE(sum, list->viewport()->width()) << name;
    // A maximum of 0 means there is nothing to scroll. Visibility alone would not prove that,
    // since a bar can also be switched off while columns lie out of view.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << name;
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << name;
  }
}

// The log and the verification window as a clerk meets them, with content.
TEST_P(ClippingTest, ScreenshotsOfTheLogAndVerificationWindows) {
  auto app = open_app();
  const std::string suffix = GetParam().scale < 1.0 ? "_1366x768" : "_1920x1080";
  archive::TransferLog log(archive::RecordFolders{settings.env.app_data / "Qorvel", settings.env.executable_dir});
  // One success and one failure with a long message, saved before the dialog is built, so that it
  // opens with both entries.
  log.save_transfer_log({"ok", 1003, "120.01.003", "Yılmaz Gıda Ltd. Şti.", 2256.4,
                         "Fatura oluşturuldu: GR0000000043 · 3 satır", "GR0000000043", 43});
  log.save_transfer_log({"failed", 1004, "120.01.004", "Demir İnşaat Malzemeleri A.Ş.", 857,
                         "Fatura eklenirken hata: Stok kartı bulunamadı: 8690000009999", "", 0});
  TransferLogDialog dlg(app->theme(), prompter, app.get(), log);
  check(&dlg);
  ASSERT_EQ(dlg.entries()->topLevelItemCount(), 2);
  // The month list keeps the same width at both scales.
  EXPECT_EQ(dlg.months()->width(), 120);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  // Every column in view: the summary too, and the months without a sideways bar.
  EXPECT_EQ(dlg.entries()->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(dlg.months()->horizontalScrollBar()->maximum(), 0);
  EXPECT_TRUE(dlg.grab().save(QString::fromStdString(std::string(QORVEL_TEST_BINARY_DIR) +
                                                     "/transfer_log" + suffix + ".png")));

  invoice::TransferVerifyResult ok;
  ok.ok = true;
  ok.fatura_no = "GR0000000043";
  ok.checks = {{true, "FATURA.GENELTOPLAM", "2.256,40", "2.256,40", ""},
               {true, "FATURAHR satır sayısı", "3", "3", ""}};
  invoice::TransferVerifyResult bad;
  bad.fatura_no = "GR0000000044";
  bad.checks = {{true, "FATURAHR satır sayısı", "2", "2", ""},
                {false, "FATURA.GENELTOPLAM", "857,00", "856,98", "fark 0,02 ₺"},
                {false, "STOKHR KPB_CMIK (ST02752)", "1", "0", "stok çıkışı eksik"}};
  VerifyResultDialog verify(app->theme(), app.get(), {ok, bad});
  // The second invoice holds the failed checks with their remarks, which makes it the harder case
  // for the column widths tested below.
  verify.invoices()->setCurrentItem(verify.invoices()->topLevelItem(1));
  check(&verify);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_EQ(verify.checks()->horizontalScrollBar()->maximum(), 0);  // "Not" in view too
  EXPECT_TRUE(verify.grab().save(QString::fromStdString(std::string(QORVEL_TEST_BINARY_DIR) +
                                                        "/verify_results" + suffix + ".png")));
  for (const ClippedText& c : found) ADD_FAILURE() << c;
}

// The last argument names the cases, so results read as Scales/ClippingTest.…/Compact and …/Full;
// GoogleTest needs these names to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Scales, ClippingTest,
                         ::testing::Values(ScaleCase{{1366, 768}, 0.82}, ScaleCase{{1920, 1080}, 1.0}),
                         [](const auto& info) { return info.param.scale < 1.0 ? "Compact" : "Full"; });

}  // namespace
}  // namespace qorvel::ui

// The main window's ways into the settings: "Ayarlar", "DB kontrol", the
// window that opens by itself on a first run, and a save that reloads the list.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "settings_fixture.h"
#include "ui/main/app.h"
#include "ui/main/main_toolbar.h"

namespace qorvel::ui {
namespace {

using F = SettingsForm;

// Runs the whole program window over a temporary settings world and reaches the settings window by
// menu entry, by command or by the start delay. A test puts the settings file in place, or leaves
// it out, before open_app, because the start decides between demo rows and the real list. The
// dialog is then looked up as a child of the app, filled through its widgets and saved. Results
// are read from the status line, the scripted prompter's messages and the app's rows.
class SettingsMainTest : public test::SettingsStoreTest {
 protected:
  // The default delay of 3600 * 1000 ms is one hour, so the settings window cannot open by itself
  // in the middle of a test; the first-run test passes 0 instead.
  std::unique_ptr<QorvelApp> open_app(int settings_delay_ms = 3600 * 1000) {
    AppDeps d = test::quiet_app_deps(world, prompter, Extent{1600, 1000});
    d.settings_delay_ms = settings_delay_ms;
    auto app = std::make_unique<QorvelApp>(d);
    // Answers with an empty optional, which is no answer at all and not an empty text, so no box
    // waits for a user.
    app->set_kaydeden_prompt([](const auto&, const auto&) { return std::optional<std::string>(); });
    app->show();
    QApplication::processEvents();
    return app;
  }
  // Compares the whole label, so the texts used in these tests must match the menu letter for
  // letter; an unknown label gives null.
  static QAction* entry(const QPushButton* button, const QString& text) {
    for (QAction* a : dropdown_menu(button)->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
  static QString status(const QorvelApp& app) { return app.status_label()->text(); }
  static SettingsDialog* settings_window(const QorvelApp& app) { return app.findChild<SettingsDialog*>(); }
};

TEST_F(SettingsMainTest, FirstRunOpensTheSettingsWindowByItselfAndItsEntriesAreEnabled) {
  auto app = open_app(0);
  EXPECT_TRUE(app->demo_mode());
  // The window opens from the event loop and not inside open_app, so the lookup is repeated until
  // a visible dialog turns up.
  ASSERT_TRUE(test::wait_until([&] { return settings_window(*app) && settings_window(*app)->isVisible(); }));
  SettingsDialog* dlg = settings_window(*app);
  EXPECT_EQ(dlg->windowTitle(), "Qorvel — Veritabanı ayarları");
  EXPECT_EQ(dlg->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(dlg->path_label()->text(), qs(world.settings_file().string()));

  for (const char* text : {"Ayarlar", "Kaydeden filtresi", "DB kontrol", "Sürüm notları", "Web sitesi",
                           "Son sürümü indir"})
    EXPECT_TRUE(entry(app->toolbar().sistem, text)->isEnabled()) << text;
  entry(app->toolbar().sistem, "Ayarlar")->trigger();  // already open: no second window
  EXPECT_EQ(app->findChildren<SettingsDialog*>().size(), 1);
}

TEST_F(SettingsMainTest, DbKontrolReportsInStatusAndBox) {
  // Only the invoice section is present, so no source is enabled and the check has nothing to
  // read.
  world.write_settings(R"({"invoice": {"enabled": true}})");
  auto app = open_app();
  entry(app->toolbar().sistem, "DB kontrol")->trigger();
  EXPECT_EQ(status(*app), "DB kontrol başarısız");
  EXPECT_EQ(app->status_tone(), Tone::error);
  ASSERT_FALSE(prompter.messages().empty());
  EXPECT_EQ(prompter.messages().back().kind, MessageKind::error);
  EXPECT_EQ(prompter.messages().back().title, "DB kontrol");
  EXPECT_TRUE(prompter.messages().back().text.contains("Sonuç: BAŞARISIZ"));

  // The file is swapped under the running app; the success below shows that the settings are read
  // again after the start.
  world.write_settings(store_->settings_json());
  app->demo_check()->setChecked(true);  // demo mode: the list is left alone
  // setChecked() does not emit clicked(), so the handler is called by hand after the box has its
  // new state.
  app->_toggle_demo();
  entry(app->toolbar().sistem, "DB kontrol")->trigger();
  EXPECT_EQ(status(*app), "DB OK · 120 kayıt · firebird");
  EXPECT_EQ(app->status_tone(), Tone::success);
  EXPECT_EQ(prompter.messages().back().kind, MessageKind::info);
  EXPECT_TRUE(prompter.messages().back().text.endsWith("Sonuç: BAŞARILI — veritabanı okunuyor."));
  EXPECT_TRUE(app->demo_mode());

  app->demo_check()->setChecked(false);
  app->_toggle_demo();
  app->commands().run(CommandId::probe_db);  // out of demo mode the list is read again
  EXPECT_TRUE(status(*app).startsWith("DB OK · 120 kayıt · firebird / ")) << status(*app).toStdString();
  EXPECT_EQ(app->rows().size(), 120u);
  // A null override cursor means that each wait cursor set during the checks was also taken back.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SettingsMainTest, SavingReloadsTheListWithoutARestart) {
  world.write_settings(store_->settings_json());
  auto app = open_app();
  ASSERT_EQ(app->rows().size(), 120u);
  app->commands().run(CommandId::open_settings);
  SettingsDialog* dlg = settings_window(*app);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  dlg->widgets().edit(&F::sube_kodu)->setText("MANISA");
  dlg->widgets().check(&F::invoice_on)->setChecked(false);
  ASSERT_TRUE(dlg->save());
  // Both bounds matter: an empty list would pass the loop below without checking a row, and 120
  // rows would mean that the branch filter had no effect.
  ASSERT_FALSE(app->rows().empty());
  EXPECT_LT(app->rows().size(), 120u);
  for (const auto& row : app->rows()) EXPECT_EQ(row.sube_kodu, "MANISA") << row.blkodu;
  EXPECT_TRUE(status(*app).contains("şube=MANISA")) << status(*app).toStdString();
  EXPECT_EQ(app->invoice_button()->text(), "ERP aktarım — kapalı");
  EXPECT_EQ(app->dbf().firebird->sube_kodu, "MANISA");
}

TEST_F(SettingsMainTest, SavingInDemoModeKeepsTheDemoRowsAndSaysHowToLeave) {
  auto app = open_app();
  ASSERT_TRUE(app->demo_mode());
  app->commands().run(CommandId::open_settings);
  SettingsDialog* dlg = settings_window(*app);
  ASSERT_NE(dlg, nullptr);
  // click() emits clicked() as a user's click does, which setChecked() would not.
  dlg->widgets().check(&F::fb_on)->click();
  dlg->widgets().edit(&F::fb_host)->setText("");
  dlg->widgets().edit(&F::fb_database)->setText(qs(store_->file().string()));
  dlg->widgets().edit(&F::fb_password)->setText("masterkey");
  dlg->widgets().filter_mode->setCurrentIndex(0);  // no file: no branch set, so the recorder mode
  ASSERT_TRUE(dlg->save());
  EXPECT_TRUE(app->demo_mode());
  // The 3 demo rows stay although the saved settings now lead to 120 real ones; those appear only
  // once the box is cleared below.
  EXPECT_EQ(app->rows().size(), 3u);
  EXPECT_EQ(status(*app), "Demo veri gösteriliyor — ayarlar yenilendi; gerçek liste için «Demo» kutusunu kaldırın");
  EXPECT_EQ(app->status_tone(), Tone::warning);
  app->demo_check()->setChecked(false);
  app->_toggle_demo();
  EXPECT_EQ(app->rows().size(), 120u);
}

}  // namespace
}  // namespace qorvel::ui

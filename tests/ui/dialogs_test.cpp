/*
 * Tests the small dialogs and the scripted prompter that stands in for message and input boxes
 * elsewhere in the tests. The prompter takes its answers from queues filled beforehand and records
 * each call, so a test first loads the queues, then runs the code, then reads the records. The
 * password check runs through it without any window, while the release notes dialog is a real
 * widget and needs the Qt application first.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include "config/app_config.h"
#include "config/release_notes.h"
#include "qt_app.h"
#include "ui/prompt/prompter.h"
#include "ui/dialogs/password/admin_password.h"
#include "ui/dialogs/release_notes_dialog.h"
#include "ui/prompt/scripted_prompter.h"

namespace qorvel::ui {
namespace {

TEST(ScriptedPrompterTest, RecordsCallsAndAnswersFromItsQueues) {
  ScriptedPrompter p;
  p.yes_no_answers = {true};
  p.text_answers = {QStringLiteral("1234"), std::nullopt};
  p.path_answers = {QStringLiteral("/tmp/a.json")};
  // The calls go through the base class, the way dialogs use it.
  Prompter& seam = p;
  seam.error(nullptr, "DB kontrol", "olmadı");
  EXPECT_TRUE(seam.ask_yes_no(nullptr, "Sil", "Silinsin mi?"));
  EXPECT_FALSE(seam.ask_yes_no(nullptr, "Sil", "Yine?"));  // queue empty: no
  EXPECT_EQ(seam.ask_text(nullptr, "Şifre", "Yönetici şifresi", {}, true), "1234");
  // The queued nullopt plays a cancelled input box.
  EXPECT_FALSE(seam.ask_text(nullptr, "Şifre", "Yönetici şifresi").has_value());
  EXPECT_EQ(seam.open_file(nullptr, "Aç", {}, {{"JSON", "*.json"}}), "/tmp/a.json");
  EXPECT_FALSE(seam.pick_folder(nullptr, "Klasör", {}).has_value());

  // One error, two yes/no questions, two texts, one file and one folder make 7; calls that found
  // an empty queue are recorded as well.
  ASSERT_EQ(p.records().size(), 7u);
  EXPECT_EQ(p.records()[1].call, ScriptedPrompter::Call::yes_no);
  EXPECT_EQ(p.records()[1].text, "Silinsin mi?");
  const auto msgs = p.messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].kind, MessageKind::error);
  EXPECT_EQ(msgs[0].title, "DB kontrol");
  EXPECT_EQ(msgs[0].text, "olmadı");
}

TEST(AdminPasswordTest, RetriesWrongEntriesUntilRightOrCancelled) {
  config::AppConfig cfg;
  cfg.admin_set_password("gizli 1");
  ScriptedPrompter p;
  // The second entry lacks only the space, so spaces count. The three tries leave a single record,
  // as the retries happen within one password call.
  p.password_answers = {QStringLiteral("yanlis"), QStringLiteral("gizli1"), QStringLiteral("gizli 1")};
  EXPECT_TRUE(ask_admin_password(nullptr, p, cfg));
  ASSERT_EQ(p.records().size(), 1u);
  EXPECT_EQ(p.records()[0].call, ScriptedPrompter::Call::password);
  EXPECT_EQ(p.records()[0].title, "Yönetici şifresi");

  // Letter case counts too. Once the queue has run dry the request ends as cancelled.
  p.password_answers = {QStringLiteral("GIZLI 1")};
  EXPECT_FALSE(ask_admin_password(nullptr, p, cfg, QStringLiteral("Mevcut şifre")));
  EXPECT_TRUE(p.password_answers.empty());

  config::AppConfig fresh;  // nothing stored: the installation's default
  p.password_answers = {QString::fromStdString(config::default_admin_password())};
  EXPECT_TRUE(ask_admin_password(nullptr, p, fresh));
}

TEST(ScriptedPrompterTest, FilterTextForTheQtPickers) {
  EXPECT_EQ(qt_filter_text({{"JSON dosyaları", "*.json"}, {"Tüm dosyalar", "*"}}),
            "JSON dosyaları (*.json);;Tüm dosyalar (*)");
}

TEST(ReleaseNotesDialogTest, ShowsTheNotesAndOpensTheLinks) {
  test::qt_app();
  std::vector<QString> opened;
  Theme theme(1.0, Extent{1920, 1080});
  // The link opener is passed in, so the test collects the addresses and no browser starts.
  ReleaseNotesDialog dialog(theme, [&](const QString& url) { opened.push_back(url); }, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Qorvel — Sürüm notları (v0.5.45)");
  EXPECT_EQ(dialog.text()->toPlainText().toStdString(), config::notes_as_text());
  EXPECT_TRUE(dialog.text()->isReadOnly());
  EXPECT_EQ(dialog.size(), QSize(520, 480));
  // Centred on the 1920 x 1080 screen of the theme: (1920 - 520) / 2 = 700 and (1080 - 480) / 2 =
  // 300.
  EXPECT_EQ(dialog.pos(), QPoint(700, 300));
  EXPECT_EQ(dialog.minimumSize(), QSize(440, 360));
  dialog.website_button()->click();
  dialog.latest_button()->click();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(opened[0].endsWith("/"));
  EXPECT_TRUE(opened[1].endsWith("/downloads/Qorvel-Setup-latest.exe"));
  dialog.show();
  dialog.ok_button()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  dialog.grab().save(QStringLiteral(QORVEL_TEST_BINARY_DIR "/release_notes.png"));
}

}  // namespace
}  // namespace qorvel::ui

/*
 * Runs the password windows for real and checks both what they answer and what gets stored. In the
 * window tests the steps are queued on a ModalDriver before the blocking call is made; the
 * driver's timer then runs them inside the dialog's own event loop, and the checks after the call
 * look at the outcome. The ChangeAdminPasswordTest cases put the same change_admin_password flow
 * through a ScriptedPrompter, which answers from lists and opens no window. Tests that may save
 * settings use a TempSettings world, so each starts without a settings file.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "config/app_config.h"
#include "config/store.h"
#include "modal_driver.h"
#include "qt_app.h"
#include "ui/dialogs/password/admin_password.h"
#include "ui/dialogs/password/new_password_dialog.h"
#include "ui/dialogs/password/password_prompt_dialog.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/theme/theme.h"

namespace qorvel::ui {
namespace {

using test::ModalDriver;

QString shot(const char* name) { return QStringLiteral(QORVEL_TEST_BINARY_DIR "/%1").arg(name); }

// The comma expression gives the static its value, so apply_theme runs on the first call only,
// however many tests ask for it. qt_app() comes first so that the application exists when the
// theme is applied.
void look_of_the_program() {
  test::qt_app();
  static const bool once = (apply_theme(nullptr, Extent{1366, 768}), true);
  (void)once;
}

// A wrong or null window is recorded as a non-fatal failure and returned as null, so each caller
// has to test the result before using it.
template <typename T>
T* as(QWidget* w) {
  auto* d = qobject_cast<T*>(w);
  EXPECT_NE(d, nullptr) << "unexpected window " << (w ? w->metaObject()->className() : "none");
  return d;
}

// Key presses carrying each character, Turkish letters included.
void type(QLineEdit* field, const QString& text) {
  // The character travels as the event's text while the key stays Key_unknown, so a letter such as
  // ş needs no key code of its own.
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void type_and_return(QLineEdit* field, const QString& text) {
  type(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// Every label text of a window, in creation order.
QStringList label_texts(QWidget* w) {
  // findChildren searches recursively by default, so labels inside nested containers are found
  // too.
  QStringList out;
  for (const auto* l : w->findChildren<QLabel*>()) out << l->text();
  return out;
}

// One ask_password call meets three steps on one window: a wrong entry by Return, a wrong entry by
// the button, then the right one. The window stays open after a refusal, which is how the driver
// finds it again for the next step.
TEST(PasswordPromptTest, WrongEntriesAreRetriedInAnEmptiedFocusedField) {
  look_of_the_program();
  std::vector<QString> tried;
  QtPrompter qt;
  ModalDriver drive;
  drive
      .then([](QWidget* w) {
        auto* d = as<PasswordPromptDialog>(w);
        if (!d) return;
        EXPECT_EQ(d->windowTitle(), "Silme onayı");
        EXPECT_EQ(d->size(), QSize(380, 200));
        EXPECT_EQ(d->minimumSize(), d->maximumSize());  // not resizable
        EXPECT_EQ(d->heading()->text(), "Silme onayı");
        EXPECT_TRUE(label_texts(d).contains("Yönetici şifresini girin."));
        // The line is empty before the first try, so the text found in the second step must come
        // from the refused entry.
        EXPECT_EQ(d->error_line()->text(), "");
        // The window is asked for its own focus child, which does not depend on the window being
        // active on the desktop.
        EXPECT_EQ(d->focusWidget(), d->field());
        EXPECT_EQ(d->field()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d->field()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                 d->field()),
                  0x2022);  // "•"
        EXPECT_EQ(d->confirm_button()->text(), "✓  Onayla");
        EXPECT_EQ(d->cancel_button()->text(), "✕  İptal");
        EXPECT_EQ(d->confirm_button()->property("variant").toString(), "primary");
        type_and_return(d->field(), "yanlis");
      })
      .then([](QWidget* w) {
        auto* d = as<PasswordPromptDialog>(w);
        if (!d) return;
        EXPECT_EQ(d->error_line()->text(), "Şifre hatalı.");
        EXPECT_EQ(d->field()->text(), "");
        EXPECT_EQ(d->focusWidget(), d->field());
        // Typed only to have something in the picture. It is cleared before the next entry, so
        // "abc" must not turn up in the list of tried passwords.
        type(d->field(), "abc");
        EXPECT_TRUE(d->grab().save(shot("password_prompt.png")));
        d->field()->clear();
        type(d->field(), "ikinci yanlis");
        // The first wrong entry went in with Return and this one with the button, so both ways of
        // confirming are shown to reach the check.
        d->confirm_button()->click();
      })
      .then([](QWidget* w) {
        auto* d = as<PasswordPromptDialog>(w);
        if (d) type_and_return(d->field(), "doğru şifre");
      });
  // Blocks until the window closes, so the steps have to be queued beforehand. The callback judges
  // each confirmed entry, and its false keeps the window open.
  const bool ok = qt.ask_password(nullptr, "Silme onayı", [&](const QString& s) {
    tried.push_back(s);
    return s == "doğru şifre";
  });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(drive.done());
  EXPECT_EQ(tried, (std::vector<QString>{"yanlis", "ikinci yanlis", "doğru şifre"}));
}

TEST(PasswordPromptTest, EscapeAndCancelAnswerFalseWithoutTryingTheEntry) {
  look_of_the_program();
  QtPrompter qt;
  int tried = 0;
  // Accepts whatever it is given, so a false answer can only come from leaving the window, and the
  // counter shows whether an entry was checked at all.
  const auto accept = [&](const QString&) { return ++tried > 0; };
  ModalDriver escape;
  escape.then([](QWidget* w) {
    auto* d = as<PasswordPromptDialog>(w);
    if (!d) return;
    type(d->field(), "x");
    QTest::keyClick(d->field(), Qt::Key_Escape);
  });
  EXPECT_FALSE(qt.ask_password(nullptr, "Yönetici şifresi", accept));
  // The first driver's timer is still running here, but its queue is empty and poll() returns at
  // once, so it takes no step away from this one.
  ModalDriver cancel;
  cancel.then([](QWidget* w) {
    auto* d = as<PasswordPromptDialog>(w);
    if (!d) return;
    type(d->field(), "x");
    d->cancel_button()->click();
  });
  EXPECT_FALSE(qt.ask_password(nullptr, "Yönetici şifresi", accept));
  EXPECT_EQ(tried, 0);
}

// Goes through the whole change: the current password, two refused pairs, a picture, an accepted
// pair and the closing message. The refused pairs reuse one window, and the other steps meet
// whichever window is then on top.
TEST(PasswordPromptTest, NewPasswordWindowKeepsRefusingUntilTheEntriesAreUsable) {
  look_of_the_program();
  test::TempSettings world;
  config::AppConfig cfg;  // nothing stored yet: the default opens
  QtPrompter qt;
  ModalDriver drive;
  // Builds a step that enters one pair. The arguments are captured by value because the step runs
  // long after try_pair has returned; the pointers stay valid as they point to string literals. A
  // null `expected` marks the pair that should be accepted, where no error text is looked at.
  const auto try_pair = [](const char* a, const char* b, const char* expected) {
    return [=](QWidget* w) {
      auto* d = as<NewPasswordDialog>(w);
      if (!d) return;
      EXPECT_EQ(d->focusWidget(), d->first());
      // Typing adds to what a field holds, so anything left from a refused pair would otherwise
      // mix with the new one.
      d->first()->clear();
      d->second()->clear();
      type(d->first(), a);
      type(d->second(), b);
      QTest::keyClick(d->second(), Qt::Key_Return);
      if (expected) {
        EXPECT_EQ(d->error_line()->text(), QString::fromUtf8(expected)) << a << "/" << b;
      }
    };
  };
  drive
      .then([](QWidget* w) {
        auto* d = as<PasswordPromptDialog>(w);
        if (!d) return;
        EXPECT_EQ(d->heading()->text(), "Mevcut şifre");
        type_and_return(d->field(), QString::fromStdString(config::default_admin_password()));
      })
      .then([](QWidget* w) {
        auto* d = as<NewPasswordDialog>(w);
        if (!d) return;
        EXPECT_EQ(d->windowTitle(), "Yönetici şifresini değiştir");
        EXPECT_EQ(d->size(), QSize(420, 260));
        EXPECT_EQ(d->minimumSize(), d->maximumSize());
        const QStringList labels = label_texts(d);
        for (const char* t : {"Yeni yönetici şifresi", "Yeni şifre", "Tekrar"})
          EXPECT_TRUE(labels.contains(QString::fromUtf8(t))) << t;
        EXPECT_EQ(d->save_button()->text(), "💾  Kaydet");
        EXPECT_EQ(d->cancel_button()->text(), "✕  Vazgeç");
        EXPECT_EQ(d->second()->echoMode(), QLineEdit::Password);
      })
      .then(try_pair(" ", " ", "Şifre boş olamaz."))
      .then(try_pair("ab", "aB", "Şifreler eşleşmiyor."))
      .then([](QWidget* w) {
        if (auto* d = as<NewPasswordDialog>(w)) {
          // The window was left open by the refused "ab"/"aB" pair. This step confirms nothing, so
          // the next pair finds the same window.
          EXPECT_TRUE(d->grab().save(shot("new_password.png")));
        }
      })
      .then(try_pair("yeni şifre", "yeni şifre", nullptr))
      .then([](QWidget* w) {
        // The message is a modal window of its own, opened after the new password is taken.
        // Accepting it lets change_admin_password return.
        auto* box = as<QMessageBox>(w);
        if (!box) return;
        EXPECT_EQ(box->windowTitle(), "Yönetici");
        EXPECT_EQ(box->text(), "Yönetici şifresi güncellendi.");
        box->accept();
      });
  EXPECT_TRUE(change_admin_password(nullptr, qt, cfg, world.env));
  EXPECT_TRUE(drive.done());
  EXPECT_TRUE(cfg.admin_verify("yeni şifre"));
  EXPECT_FALSE(cfg.admin_verify(config::default_admin_password()));
  // Read back from the settings file, to show that the change was saved and not only made in
  // memory.
  EXPECT_EQ(config::load_config(world.env).admin, cfg.admin);
}

TEST(PasswordPromptTest, EscapeClosesTheNewPasswordWindowAndStoresNothing) {
  look_of_the_program();
  test::TempSettings world;
  config::AppConfig cfg;
  // Sets the password in memory only. No settings file exists yet, so its absence at the end
  // proves that the cancelled change saved nothing.
  cfg.admin_set_password("eski");
  QtPrompter qt;
  ModalDriver drive;
  drive
      .then([](QWidget* w) {
        if (auto* d = as<PasswordPromptDialog>(w)) type_and_return(d->field(), "eski");
      })
      .then([](QWidget* w) {
        auto* d = as<NewPasswordDialog>(w);
        if (!d) return;
        type(d->first(), "yeni");
        QTest::keyClick(d->first(), Qt::Key_Escape);
      });
  EXPECT_FALSE(change_admin_password(nullptr, qt, cfg, world.env));
  EXPECT_TRUE(drive.done());
  EXPECT_TRUE(cfg.admin_verify("eski"));
  EXPECT_FALSE(std::filesystem::exists(config::config_path(world.env)));
}

TEST(ChangeAdminPasswordTest, AsksCurrentThenNewAndOnlyTheNewOneOpensAfterwards) {
  test::qt_app();
  test::TempSettings world;
  config::AppConfig cfg;
  cfg.admin_set_password("eski");
  ScriptedPrompter p;
  // The wrong answer is retried inside the same question, as in the real window.
  p.password_answers = {"yanlis", "eski"};
  p.new_password_answers = {{" ", " "}, {"ab", "aB"}, {" yeni ", " yeni "}};
  EXPECT_TRUE(change_admin_password(nullptr, p, cfg, world.env));
  EXPECT_EQ(p.new_password_refusals, (std::vector<QString>{"Şifre boş olamaz.", "Şifreler eşleşmiyor."}));
  // Five scripted entries leave three records: the question for the current password, the one for
  // the new password, and the message. Retries add none. The size is asserted because the lines
  // below index into the records.
  ASSERT_EQ(p.records().size(), 3u);
  EXPECT_EQ(p.records()[0].title, "Mevcut şifre");
  EXPECT_EQ(p.records()[1].call, ScriptedPrompter::Call::new_password);
  EXPECT_EQ(p.records()[2].title, "Yönetici");
  EXPECT_EQ(p.records()[2].text, "Yönetici şifresi güncellendi.");

  p.password_answers = {"eski", "yeni", " yeni "};
  EXPECT_TRUE(ask_admin_password(nullptr, p, cfg));
  EXPECT_TRUE(p.password_answers.empty());  // only the new one, blanks included, opened
  // Loaded afresh from the file, so the blanks around the password have survived saving as well.
  EXPECT_TRUE(config::load_config(world.env).admin_verify(" yeni "));
}

TEST(ChangeAdminPasswordTest, CancelledAtEitherStepChangesNothing) {
  test::qt_app();
  test::TempSettings world;
  config::AppConfig cfg;
  cfg.admin_set_password("eski");
  const config::AdminSettings before = cfg.admin;
  ScriptedPrompter p;
  p.password_answers = {"yanlis"};  // then cancelled
  // A usable pair is kept ready, so a flow that wrongly went on past the cancelled first question
  // would succeed and be noticed.
  p.new_password_answers = {{"yeni", "yeni"}};
  EXPECT_FALSE(change_admin_password(nullptr, p, cfg, world.env));
  EXPECT_EQ(p.records().size(), 1u);  // the new-password window never opened

  p.clear();
  p.password_answers = {"eski"};
  p.new_password_answers.clear();  // the window is closed
  EXPECT_FALSE(change_admin_password(nullptr, p, cfg, world.env));
  EXPECT_TRUE(p.messages().empty());
  // Compares the whole admin settings with the copy taken before both attempts, so a change to any
  // compared part shows, not just a different password.
  EXPECT_EQ(cfg.admin, before);
  EXPECT_FALSE(std::filesystem::exists(config::config_path(world.env)));
}

}  // namespace
}  // namespace qorvel::ui

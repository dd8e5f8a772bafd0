// The settings window on a real sample store, through scripted boxes and
// pickers; SQL Server through loopback ports that refuse or never answer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include "config/store.h"
#include "db/firebird.h"
#include "settings_fixture.h"
#include "ui/dialogs/settings/settings_lookups.h"
#include "ui/theme/theme.h"

namespace qorvel::ui {
namespace {

using config::Json;
using Call = ScriptedPrompter::Call;
using F = SettingsForm;
namespace fs = std::filesystem;

// Fixture shared by the tests below. The base class supplies the sample store, the scripted
// answers and the lists that record what the dialog asked, offered and handed on. This class adds
// ways to reach a widget through its SettingsForm member, and checks on the last message.
class SettingsDialogTest : public test::SettingsStoreTest {
 protected:
  // Runs after each test body, so any path that sets a busy cursor, error paths included, must
  // also restore it. Qt keeps override cursors on a stack; a null result means that the stack is
  // empty.
  void TearDown() override { EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy cursor left on"; }

  // Widgets are found by pointer to a form member, so a test names the same field that the form
  // loads and saves.
  static QLineEdit* edit(const SettingsDialog& d, TextMember m) { return d.widgets().edit(m); }
  static QCheckBox* box(const SettingsDialog& d, FlagMember m) { return d.widgets().check(m); }
  // back() on an empty list is undefined, so with no message yet a default Record is returned and
  // the caller's comparison reports the difference.
  ScriptedPrompter::Record last_message() const {
    const auto msgs = prompter.messages();
    return msgs.empty() ? ScriptedPrompter::Record{} : msgs.back();
  }
  // Looks at the newest message alone. A test that cares about earlier ones or their number has to
  // check the prompter's lists itself.
  void expect_message(MessageKind kind, const QString& title, const QString& text) const {
    const auto m = last_message();
    EXPECT_EQ(m.kind, kind);
    EXPECT_EQ(m.title, title);
    EXPECT_EQ(m.text, text);
  }
  std::string store_settings(const std::string& mode = "sube") const { return store_->settings_json(mode); }
  // Reads the expected names through a client of its own, so a lookup in the dialog is compared
  // with the store's content and not with another result of the dialog. The empty host and the
  // file path match what the test settings use for the store.
  std::vector<std::string> store_names(bool kaydeden) const {
    config::FirebirdSettings s;
    s.host = "";
    s.database = store_->file().string();
    db::FirebirdClient c(s);
    return kaydeden ? c.list_kaydeden() : c.list_sube_kodlari();
  }
};

// Protected passwords replaced by a marker, after checking that they are protected.
Json without_tokens(Json j) {
  // j is a copy, so the caller's document stays as it was. A password stored in plain text is left
  // in place and then differs from the marker in the expected document, which makes the comparison
  // fail.
  for (const char* sec : {"firebird", "sql"}) {
    Json& pw = j[sec]["password"];
    if (config::is_protected(pw)) pw = "<korumalı>";
  }
  return j;
}

// Takes a file through load, edit, save and load again. The expected document below states the
// saving rules: what is trimmed, defaulted, copied to a second field or kept untouched.
TEST_F(SettingsDialogTest, RoundTripWritesExactlyTheSavedFormsAndKeepsWhatTheFormDoesNotShow) {
  // Each section holds a key that must survive the save: yerel_not, not and yerel. The top-level
  // eski_anahtar is different: it is missing from the expected document, so unknown keys are kept
  // inside the sections but dropped at the top. The password starts as plain text and must be
  // protected after the save.
  world.write_settings(R"({"bekleme_source": "firebird", "bekleme_filter_mode": "sube", "eski_anahtar": 1,
    "firebird": {"enabled": true, "host": "", "database": ")" + store_->file().string() + R"(",
                 "user": "SYSDBA", "password": "masterkey", "yerel_not": "kalsın"},
    "sql": {"server": "eski-sunucu", "sequence_fatura": "OZEL_FATURA_GEN", "not": "kalsın"},
    "invoice": {"enabled": true, "evrak_no_trg": "GR0042", "yerel": "x"}})");
  auto dlg = open_dialog();
  EXPECT_EQ(dlg->windowTitle(), "Qorvel — Veritabanı ayarları");
  EXPECT_EQ(dlg->path_label()->text(), qs(world.settings_file().string()));
  EXPECT_TRUE(box(*dlg, &F::fb_on)->isChecked());
  EXPECT_EQ(edit(*dlg, &F::fb_password)->text(), "masterkey");
  EXPECT_EQ(edit(*dlg, &F::fb_password)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit(*dlg, &F::sql_server)->text(), "eski-sunucu");

  // Not a number: the save falls back to 3050 instead of refusing the form.
  edit(*dlg, &F::fb_port)->setText("abc");
  // The spaces are cut off, and the resulting "TRG" goes into both the firebird and the sql
  // section.
  edit(*dlg, &F::sube_kodu)->setText(" TRG ");
  // An empty counter is saved as null, not as 0 or as an empty string.
  edit(*dlg, &F::blsayackodu)->setText("");
  // The two wolvox_db fields are not set here, and the save gives both of them this name.
  edit(*dlg, &F::sql_database)->setText("WOLVOX9_2024");
  // The trailing space belongs to the password and must survive, unlike the spaces around the
  // branch code. The semicolon must come back unchanged too.
  edit(*dlg, &F::sql_password)->setText("s;3cret ");
  // The save writes this name to kasa_adi_trg as well, while kasa_adi_man gets "Manisa".
  edit(*dlg, &F::kasa_adi)->setText("MERKEZ KASA");
  // The second entry stands for true in the saved file.
  dlg->widgets().fatura_kesildi->setCurrentIndex(1);
  // The second entry is the recorder mode, saved as "kaydeden".
  dlg->widgets().filter_mode->setCurrentIndex(1);
  edit(*dlg, &F::kaydeden_filter)->setText("ali, AYŞE");
  box(*dlg, &F::stok_kontrol)->setChecked(true);
  // Each tab has its own action bar. The one on the third tab must save the whole form, including
  // the Firebird and SQL fields edited above.
  dlg->widgets().bars[2].save->click();

  const QString path = qs(world.settings_file().string());
  expect_message(MessageKind::info, "Kaydedildi",
                 "Ayarlar kaydedildi.\n\n" + path + "\n\nAna listede Yenile'ye basın.");
  // ASSERT, because the next line indexes the list. One click on save must hand the settings on
  // exactly once.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].firebird->sube_kodu, "TRG");

  // Written out in full so that an added, lost or changed key fails the test. sql.enabled is false
  // because Firebird is the checked source, yet the SQL fields are still saved: the ERP invoice
  // needs them too.
  const Json want = Json::parse(R"({
    "bekleme_source": "firebird", "bekleme_filter_mode": "kaydeden",
    "firebird": {"enabled": true, "host": "", "database": ")" + store_->file().string() + R"(",
      "user": "SYSDBA", "password": "<korumalı>", "yerel_not": "kalsın", "port": 3050, "charset": "UTF8",
      "bekleme_table": "BEKLEME_LISTESI", "sube_kodu": "TRG", "kaydeden_filter": "ali, AYŞE"},
    "sql": {"server": "eski-sunucu", "sequence_fatura": "OZEL_FATURA_GEN", "not": "kalsın",
      "database": "WOLVOX9_2024", "user": "", "password": "<korumalı>", "driver": "",
      "bekleme_table": "BEKLEME_LISTESI", "sube_kodu": "TRG", "kaydeden_filter": "ali, AYŞE",
      "wolvox_db_2023": "WOLVOX9_2024", "wolvox_db_2021": "WOLVOX9_2024", "enabled": false},
    "invoice": {"enabled": true, "evrak_no_trg": "GR0042", "yerel": "x", "evrak_no_man": "", "depo_adi": "",
      "kaydeden": "sa", "kapali_fatura": true, "kasa_adi": "MERKEZ KASA", "kasa_adi_man": "Manisa",
      "kasa_adi_trg": "MERKEZ KASA", "source_app": "whizlisatis8", "carihr_borc_islem_turu": 9,
      "carihr_tahsilat_islem_turu": 3, "blsayackodu": null, "fatura_kesildi": true, "stok_kontrol": true}})");
  EXPECT_EQ(without_tokens(settings_on_disk()).dump(2), want.dump(2));

  // The form was loaded again: the cleared counter shows its default.
  EXPECT_EQ(edit(*dlg, &F::blsayackodu)->text(), "22");
  // The rejected "abc" is gone from the form as well, since the form now shows what was saved.
  EXPECT_EQ(edit(*dlg, &F::fb_port)->text(), "3050");
  // The file holds a protected password, so this also proves that it can be turned back into the
  // exact text.
  EXPECT_EQ(edit(*dlg, &F::sql_password)->text(), "s;3cret ");
  // A second dialog has no widgets left over from the edits, so its values can come from the saved
  // settings alone.
  auto again = open_dialog();
  EXPECT_EQ(again->form().sube_kodu, "TRG");
  EXPECT_EQ(again->form().filter_mode, "kaydeden");
  EXPECT_TRUE(again->form().fatura_kesildi);
}

// The two sources exclude each other. A file that enables both is settled in favour of Firebird on
// load, and a save without any edit writes that decision to disk.
TEST_F(SettingsDialogTest, BothEnabledFileSavesFirebirdAloneAndTheBoxesActAsAPair) {
  world.write_settings(R"({"sql": {"enabled": true, "server": "s", "database": "d"},
                           "firebird": {"enabled": true, "host": "", "database": "/x.fdb"}})");
  auto dlg = open_dialog();
  QCheckBox* sql = box(*dlg, &F::sql_on);
  QCheckBox* fb = box(*dlg, &F::fb_on);
  EXPECT_TRUE(fb->isChecked());
  EXPECT_FALSE(sql->isChecked());
  ASSERT_TRUE(dlg->save());
  EXPECT_EQ(settings_on_disk()["sql"]["enabled"], false);
  EXPECT_EQ(settings_on_disk()["firebird"]["enabled"], true);
  EXPECT_EQ(settings_on_disk()["bekleme_source"], "firebird");

  // click() goes through the same path as a user's click, so the handler that switches the other
  // box off takes part.
  sql->click();
  EXPECT_TRUE(sql->isChecked());
  EXPECT_FALSE(fb->isChecked());
  sql->click();  // the only checked box stays checked
  EXPECT_TRUE(sql->isChecked());
  EXPECT_FALSE(fb->isChecked());
  fb->click();
  EXPECT_TRUE(fb->isChecked());
  EXPECT_FALSE(sql->isChecked());
}

// Clicks cannot switch both boxes off, but a file without either section loads that way and must
// stay so. The empty SQL and Firebird fields do not stop this save, because the required fields
// depend on which box is checked. The source is still written, as "sql".
TEST_F(SettingsDialogTest, NoneEnabledFileSavesBothOffWithSql) {
  world.write_settings(R"({"invoice": {"enabled": true}})");
  auto dlg = open_dialog();
  EXPECT_FALSE(box(*dlg, &F::sql_on)->isChecked());
  EXPECT_FALSE(box(*dlg, &F::fb_on)->isChecked());
  ASSERT_TRUE(dlg->save());
  const Json disk = settings_on_disk();
  EXPECT_EQ(disk["sql"]["enabled"], false);
  EXPECT_EQ(disk["firebird"]["enabled"], false);
  EXPECT_EQ(disk["bekleme_source"], "sql");
}

TEST_F(SettingsDialogTest, AFailedCheckOrWriteSavesNothing) {
  world.write_settings(store_settings());
  // Kept as raw text, so even a rewrite with the same values in another layout would be noticed.
  const std::string before = util::read_file(world.settings_file()).value();
  auto dlg = open_dialog();
  // Switches the form from Firebird to SQL, whose server and database are empty. The server is
  // checked first, so its message must come before the one for the database.
  box(*dlg, &F::sql_on)->click();
  EXPECT_FALSE(dlg->save());
  expect_message(MessageKind::warning, "Eksik", "SQL sunucu adresi boş olamaz.");
  edit(*dlg, &F::sql_server)->setText("srv");
  EXPECT_FALSE(dlg->save());
  expect_message(MessageKind::warning, "Eksik", "SQL veritabanı adı boş olamaz.");
  // Back to Firebird: the SQL database is still empty but no longer required, and the Firebird
  // file is checked instead.
  box(*dlg, &F::fb_on)->click();
  // A single space counts as empty.
  edit(*dlg, &F::fb_database)->setText(" ");
  EXPECT_FALSE(dlg->save());
  expect_message(MessageKind::warning, "Eksik",
                 "Firebird açıkken database dosyası boş olamaz.\n«📂 Seç» ile .fdb seçin.");
  EXPECT_EQ(util::read_file(world.settings_file()).value(), before);

  // A settings path that cannot be written (a folder stands in its place).
  std::filesystem::remove(world.settings_file());
  // A folder cannot be opened as a file for writing, so the save gets past the form checks and
  // fails at the write itself.
  std::filesystem::create_directories(world.settings_file());
  // Any non-empty path passes the form check; without it the "Eksik" warning would come first and
  // the write would not be reached.
  edit(*dlg, &F::fb_database)->setText("/x.fdb");
  EXPECT_FALSE(dlg->save());
  EXPECT_EQ(last_message().kind, MessageKind::error);
  EXPECT_EQ(last_message().title, "Kayıt hatası");
  EXPECT_FALSE(last_message().text.isEmpty());
  // Covers all four failed saves: settings that did not reach the disk must not be handed on.
  EXPECT_TRUE(saved.empty());
}

TEST_F(SettingsDialogTest, AnUnreadableFileIsReportedAndNotOverwrittenUnasked) {
  // The two bytes are not valid UTF-8, so the JSON parser rejects the file. An ordinary literal is
  // needed here, since a raw string would not turn \xFD and \xFE into bytes.
  world.write_settings("{\"sql\": {\"server\": \"Sat\xFD\xFE\"}}");  // Windows-1254 bytes
  const std::string before = util::read_file(world.settings_file()).value();
  auto dlg = open_dialog();
  // The report must come from opening the dialog alone, before anything is clicked, and must come
  // once.
  ASSERT_EQ(prompter.messages().size(), 1u);
  EXPECT_EQ(last_message().title, "Ayarlar");
  EXPECT_TRUE(last_message().text.startsWith("db.settings.json okunamadı (JSON geçersiz):")) << last_message().text.toStdString();

  edit(*dlg, &F::sql_server)->setText("yeni");
  // With no answer scripted, the prompter declines. The save must then stop before it touches the
  // file, because its old content could not be read and would be lost.
  EXPECT_FALSE(dlg->save());  // the question is answered "Hayır"
  ASSERT_EQ(prompter.records().back().call, Call::yes_no);
  EXPECT_EQ(util::read_file(world.settings_file()).value(), before);
  EXPECT_TRUE(saved.empty());

  // The same save with consent replaces the unreadable file by what the form holds.
  prompter.yes_no_answers = {true};
  EXPECT_TRUE(dlg->save());
  EXPECT_EQ(settings_on_disk()["sql"]["server"], "yeni");
}

// Reload drops unsaved edits. The file is changed behind the open dialog, so the test can tell a
// fresh read from values remembered since opening.
TEST_F(SettingsDialogTest, LoadTakesTheFileAgainAndHandsItOn) {
  world.write_settings(store_settings());
  auto dlg = open_dialog();
  edit(*dlg, &F::fb_user)->setText("DEGISTI");
  world.write_settings(store_settings("kaydeden"));
  dlg->widgets().bars[0].reload->click();
  EXPECT_EQ(edit(*dlg, &F::fb_user)->text(), "SYSDBA");
  EXPECT_EQ(dlg->widgets().filter_mode->currentText(), "Kaydeden bazlı");
  expect_message(MessageKind::info, "Yüklendi", "Kayıtlı ayarlar forma alındı.");
  // A reload hands the settings on just as a save does. The count of one also shows that opening
  // the dialog did not.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].raw->at("bekleme_filter_mode"), "kaydeden");
}

TEST_F(SettingsDialogTest, BranchFindOffersAllThenTheStoresCodes) {
  world.write_settings(store_settings());
  auto dlg = open_dialog();
  // A value that should not be among the store's codes, so the list must add it by itself, right
  // after the entry for all branches.
  edit(*dlg, &F::sube_kodu)->setText("ESKI");
  // Index 3 is the second code from the store: 0 is all branches, 1 is "ESKI" and 2 is the first
  // code.
  pick_answers = {3};
  dlg->widgets().finder(&F::sube_kodu)->click();
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].title, "Şube kodları (Firebird)");
  QStringList want{kAllBranches, "ESKI"};
  for (const auto& code : store_names(false)) want << qs(code);
  EXPECT_EQ(picks[0].entries, want);
  // At least three codes in the store, which also keeps want[3] within the list.
  EXPECT_GE(want.size(), 5);
  EXPECT_EQ(edit(*dlg, &F::sube_kodu)->text(), want[3]);

  // The entry for all branches is stored as an empty field, not as its label.
  pick_answers = {0};
  dlg->widgets().finder(&F::sube_kodu)->click();
  EXPECT_EQ(edit(*dlg, &F::sube_kodu)->text(), "");
  pick_answers = {};  // "Vazgeç": nothing changes
  edit(*dlg, &F::sube_kodu)->setText("TRG");
  dlg->widgets().finder(&F::sube_kodu)->click();
  EXPECT_EQ(edit(*dlg, &F::sube_kodu)->text(), "TRG");
  EXPECT_TRUE(prompter.messages().empty());
}

// The lookup needs a source. With neither box checked it explains what to check; with Firebird
// checked and a missing file it reports the connection error. Neither case may open the picker.
TEST_F(SettingsDialogTest, BranchFindReportsAFormItCannotUse) {
  world.write_settings(R"({"invoice": {"enabled": true}})");
  auto dlg = open_dialog();
  dlg->widgets().finder(&F::sube_kodu)->click();
  expect_message(MessageKind::error, "Şube bul",
                 "Listelenemedi (bağlantı / ayar hatası):\nŞube / kaydeden listesi için «Firebird bağlantısı "
                 "açık» veya «SQL bağlantısı açık» işaretleyin.");
  box(*dlg, &F::fb_on)->click();
  edit(*dlg, &F::fb_database)->setText(qs((store_->file().parent_path() / "yok.fdb").string()));
  edit(*dlg, &F::fb_host)->setText("");
  dlg->widgets().finder(&F::sube_kodu)->click();
  EXPECT_EQ(last_message().title, "Şube bul");
  // Only the dialog's own first line is compared, because the rest depends on the database error.
  EXPECT_TRUE(last_message().text.startsWith("Listelenemedi (bağlantı / ayar hatası):\n"));
  EXPECT_TRUE(picks.empty());
}

TEST_F(SettingsDialogTest, RecorderFindOnlyInRecorderMode) {
  world.write_settings(store_settings());
  auto dlg = open_dialog();
  dlg->widgets().finder(&F::kaydeden_filter)->click();
  expect_message(MessageKind::info, "Kaydeden bul",
                 "Kaydeden listesi yalnız «Kaydeden bazlı» modda kullanılır.\n"
                 "Önce «Bekleme filtresi modu»nu Kaydeden bazlı yapın.");
  // The mode is checked before the lookup, so no list is offered.
  EXPECT_TRUE(kaydeden_offers.empty());

  dlg->widgets().filter_mode->setCurrentIndex(1);
  edit(*dlg, &F::kaydeden_filter)->setText("ali");
  kaydeden_answer = "AYŞE, ali";
  dlg->widgets().finder(&F::kaydeden_filter)->click();
  ASSERT_EQ(kaydeden_offers.size(), 1u);
  // The offer has two parts: the recorder names from the store, and the field's present text,
  // which the picker can start from.
  EXPECT_EQ(kaydeden_offers[0].first, store_names(true));
  EXPECT_EQ(kaydeden_offers[0].second, "ali");
  EXPECT_EQ(edit(*dlg, &F::kaydeden_filter)->text(), "AYŞE, ali");
  // A blank answer is not taken as a wish to clear the filter; the field keeps its earlier names.
  kaydeden_answer = "  ";
  dlg->widgets().finder(&F::kaydeden_filter)->click();
  EXPECT_EQ(edit(*dlg, &F::kaydeden_filter)->text(), "AYŞE, ali");
}

TEST_F(SettingsDialogTest, CashBoxAndWarehouseFindsOfferTheStoresActiveNames) {
  world.write_settings(store_settings());
  auto dlg = open_dialog();
  edit(*dlg, &F::kasa_adi_man)->setText("");
  // The answers are used in order: the first find takes entry 1, the second takes entry 0.
  pick_answers = {1, 0};
  dlg->widgets().finder(&F::kasa_adi_man)->click();
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].title, "Kasa adı (Wolvox KASA)");
  // "(boş)" and three active names. The field was emptied first, so no extra entry for a present
  // value is expected; ASSERT also guards the indexing below.
  ASSERT_EQ(picks[0].entries.size(), 4);
  EXPECT_EQ(picks[0].entries[0], "(boş)");
  EXPECT_TRUE(picks[0].entries.contains("Banka POS"));
  EXPECT_TRUE(picks[0].entries.contains("Manisa"));
  EXPECT_FALSE(picks[0].entries.contains("ESKİ KASA"));  // not active
  EXPECT_EQ(edit(*dlg, &F::kasa_adi_man)->text(), picks[0].entries[1]);
  EXPECT_EQ(pick_starts[0], 0);  // an empty field starts on "(boş)"
  dlg->widgets().finder(&F::kasa_adi_man)->click();
  EXPECT_EQ(pick_starts[1], 1);  // a filled one on its own value: Enter keeps it
  // Picking "(boş)" clears the field; the label itself is not written into it.
  EXPECT_EQ(edit(*dlg, &F::kasa_adi_man)->text(), "");

  pick_answers = {2};
  dlg->widgets().finder(&F::depo_adi)->click();
  ASSERT_EQ(picks.size(), 3u);
  EXPECT_EQ(picks[2].title, "Depo adı (Wolvox DEPO)");
  ASSERT_EQ(picks[2].entries.size(), 3);
  // The empty entry has its own wording here, as a blank warehouse is derived from the branch.
  EXPECT_EQ(picks[2].entries[0], "(boş — şubeden türet)");
  EXPECT_TRUE(picks[2].entries.contains("MERKEZ DEPO"));
  EXPECT_TRUE(picks[2].entries.contains("MANİSA DEPO"));
  EXPECT_EQ(edit(*dlg, &F::depo_adi)->text(), picks[2].entries[2]);
}

TEST_F(SettingsDialogTest, CashBoxFindOnSqlServerThatRefusesEndsInItsBox) {
  test::LoopbackPort closed(false);
  auto dlg = open_dialog();
  // The cash box lookup follows the checked source, so SQL has to be checked for it to go to SQL
  // Server.
  box(*dlg, &F::sql_on)->click();
  // SQL Server addresses put the port after a comma, not a colon.
  edit(*dlg, &F::sql_server)->setText(qs("127.0.0.1," + std::to_string(closed.port())));
  edit(*dlg, &F::sql_database)->setText("WOLVOX");
  QElapsedTimer t;
  t.start();
  dlg->widgets().finder(&F::kasa_adi)->click();
  // A refused connection must end before the full connection time-out of 15 seconds.
  EXPECT_LT(t.elapsed(), 15000);
  EXPECT_EQ(last_message().kind, MessageKind::error);
  EXPECT_EQ(last_message().title, "Kasa bul");
  EXPECT_TRUE(last_message().text.startsWith("Kasa listesi alınamadı:\n")) << last_message().text.toStdString();
  EXPECT_TRUE(picks.empty());
}

TEST_F(SettingsDialogTest, FirebirdTestOnTheStoreAndOnAWrongPath) {
  world.write_settings(store_settings());
  auto dlg = open_dialog();
  dlg->widgets().bars[0].test_fb->click();
  const QString file = qs(store_->file().string());
  // The host is empty for the store, so nothing stands between "Host: " and ":3050".
  expect_message(MessageKind::info, "Firebird",
                 "Host: :3050\nDatabase: " + file + "\n\nFirebird bağlantısı başarılı.");

  const QString wrong = qs((store_->file().parent_path() / "yok" / "WOLVOX.FDB").string());
  edit(*dlg, &F::fb_database)->setText(wrong);
  dlg->widgets().bars[1].test_fb->click();
  EXPECT_EQ(last_message().kind, MessageKind::error);
  EXPECT_EQ(last_message().title, "Firebird");
  EXPECT_TRUE(last_message().text.startsWith("Host: :3050\nDatabase: " + wrong + "\n\n")) << last_message().text.toStdString();
  EXPECT_FALSE(last_message().text.contains("İpucu"));

  // An empty path is caught before a connection is tried, so this is a warning and not an error
  // with host and database lines.
  edit(*dlg, &F::fb_database)->setText("");
  dlg->test_firebird();
  expect_message(MessageKind::warning, "Eksik", "Database dosyası boş.\n«📂 Seç» ile .fdb seçin veya yolu yazın.");
  // Checking SQL unchecks Firebird. The path is still empty, so the new message shows that the box
  // is tested before the path.
  box(*dlg, &F::sql_on)->click();
  dlg->test_firebird();
  expect_message(MessageKind::warning, "Firebird kapalı", "Önce «Firebird bağlantısı açık» işaretleyin.");
}

TEST_F(SettingsDialogTest, LookupsOnASilentServerEndWithinTheConnectionTimeOut) {
  // This port takes the connection but does not answer, so nothing except a time-out can end the
  // attempt.
  test::LoopbackPort silent(true);
  auto dlg = open_dialog();
  // Without this the Firebird test would stop at its "Firebird kapalı" warning and the time limit
  // would prove nothing.
  box(*dlg, &F::fb_on)->click();
  edit(*dlg, &F::fb_host)->setText("127.0.0.1");
  edit(*dlg, &F::fb_port)->setText(QString::number(silent.port()));
  edit(*dlg, &F::fb_database)->setText("/data/WOLVOX.FDB");
  QElapsedTimer t;
  t.start();
  dlg->test_firebird();
  // Five seconds for the connection time-out plus three for slow machines, so 8000 ms at most.
  EXPECT_LT(t.elapsed(), 5000 + 3000);
  EXPECT_EQ(last_message().kind, MessageKind::error);
  EXPECT_TRUE(last_message().text.startsWith(qs("Host: 127.0.0.1:" + std::to_string(silent.port()))));

  // The SQL box stays unchecked: the SQL test works while Firebird is the source, as the ERP
  // invoice uses SQL either way.
  edit(*dlg, &F::sql_server)->setText(qs("127.0.0.1," + std::to_string(silent.port())));
  edit(*dlg, &F::sql_database)->setText("WOLVOX");
  t.restart();
  dlg->test_sql();
  // The SQL Server limit is longer: 15 seconds plus the same three, 18000 ms.
  EXPECT_LT(t.elapsed(), 15000 + 3000);
  EXPECT_EQ(last_message().kind, MessageKind::error);
  EXPECT_EQ(last_message().title, "SQL Server");
}

TEST_F(SettingsDialogTest, SqlTestNeedsAServerOrDatabaseAndReportsARefusal) {
  test::LoopbackPort closed(false);
  auto dlg = open_dialog();
  dlg->widgets().bars[3].test_sql->click();
  expect_message(MessageKind::warning, "SQL eksik",
                 "Sunucu / veritabanı boş.\nERP faturası için SQL bilgilerini doldurun (bekleme Firebird olsa bile).");
  // The database is left empty. One of the two fields is enough to get past the "SQL eksik"
  // warning and try a connection.
  edit(*dlg, &F::sql_server)->setText(qs("127.0.0.1," + std::to_string(closed.port())));
  edit(*dlg, &F::sql_user)->setText("sa");
  QElapsedTimer t;
  t.start();
  dlg->test_sql();
  EXPECT_LT(t.elapsed(), 15000);
  EXPECT_EQ(last_message().kind, MessageKind::error);
  EXPECT_EQ(last_message().title, "SQL Server");
  EXPECT_FALSE(last_message().text.isEmpty());
}

TEST_F(SettingsDialogTest, DatabaseFindPutsWolvoxFirstAndFillsTheEmptyWolvoxFields) {
  auto dlg = open_dialog();
  dlg->find(Finder::database, &F::sql_database);
  expect_message(MessageKind::warning, "Sunucu gerekli", "Önce sunucu adresini girin veya «Bul» ile seçin.");
  edit(*dlg, &F::sql_server)->setText("srv");
  dlg->find(Finder::database, &F::sql_database);
  expect_message(MessageKind::warning, "Kullanıcı gerekli", "Veritabanlarını listelemek için kullanıcı/parola girin.");
  edit(*dlg, &F::sql_user)->setText("sa");
  edit(*dlg, &F::sql_database)->setText("ESKI");
  dlg->find(Finder::database, &F::sql_database);
  expect_message(MessageKind::error, "Veritabanı bul", "Bağlanılamadı / listelenemedi:\nLogin failed for user 'sa'.");
  // One login in all: the two earlier calls ended at their warnings without asking a server.
  ASSERT_EQ(database_logins.size(), 1u);
  // The login goes to master and not to the "ESKI" in the field, because a list of databases must
  // not depend on a name that may not exist.
  EXPECT_EQ(database_logins[0].database, "master");
  EXPECT_EQ(database_logins[0].server, "srv");

  // An empty list is a successful answer, so the message is information and not an error.
  databases = std::vector<std::string>{};
  dlg->find(Finder::database, &F::sql_database);
  expect_message(MessageKind::info, "Veritabanı bul", "Kullanıcı veritabanı bulunamadı.");

  // The mixed case and order test the sorting: names starting with wolvox move to the front
  // whatever their case, and here both groups keep the order given. "ESKI", the field's value, is
  // not added to the list.
  databases = std::vector<std::string>{"ARSIV", "WOLVOX9_2024", "Muhasebe", "wolvox8_2021"};
  // One of the two Wolvox fields is filled beforehand; the pick must fill the empty one and leave
  // this one alone.
  edit(*dlg, &F::wolvox_db_2021)->setText("WOLVOX_STOK");
  pick_answers = {0};
  dlg->find(Finder::database, &F::sql_database);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].title, "Bulunan veritabanları");
  EXPECT_EQ(picks[0].entries, (QStringList{"WOLVOX9_2024", "wolvox8_2021", "ARSIV", "Muhasebe"}));
  EXPECT_EQ(edit(*dlg, &F::sql_database)->text(), "WOLVOX9_2024");
  EXPECT_EQ(edit(*dlg, &F::wolvox_db_2023)->text(), "WOLVOX9_2024");
  EXPECT_EQ(edit(*dlg, &F::wolvox_db_2021)->text(), "WOLVOX_STOK");
}

TEST_F(SettingsDialogTest, DatabaseFindOnAClosedPortReportsIt) {
  test::LoopbackPort closed(false);
  // Built by hand rather than through open_dialog, since the replacement lookup has to be removed
  // before the dialog is made. The other scripted parts stay in place.
  SettingsDeps d = deps();
  d.list_databases = {};  // the program's own lookup
  SettingsDialog dlg(theme, d);
  edit(dlg, &F::sql_server)->setText(qs("127.0.0.1," + std::to_string(closed.port())));
  edit(dlg, &F::sql_user)->setText("sa");
  dlg.find(Finder::database, &F::sql_database);
  EXPECT_EQ(last_message().kind, MessageKind::error);
  EXPECT_EQ(last_message().title, "Veritabanı bul");
  EXPECT_TRUE(last_message().text.startsWith("Bağlanılamadı / listelenemedi:\n")) << last_message().text.toStdString();
}

TEST_F(SettingsDialogTest, ServerFindOffersTheCurrentServerFirst) {
  auto dlg = open_dialog();
  dlg->find(Finder::server, &F::sql_server);
  expect_message(MessageKind::info, "SQL bul",
                 "Yerel SQL Server örneği bulunamadı.\nSunucu adresini elle yazın (ör. 127.0.0.1,1433).");
  // The typed server is not among those found, so the list has to put it first: index 1 is then
  // "localhost".
  servers = {"localhost", "(local)"};
  edit(*dlg, &F::sql_server)->setText("10.0.0.5");
  pick_answers = {1};
  dlg->find(Finder::server, &F::sql_server);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].title, "Bulunan SQL sunucuları");
  EXPECT_EQ(picks[0].entries, (QStringList{"10.0.0.5", "localhost", "(local)"}));
  EXPECT_EQ(edit(*dlg, &F::sql_server)->text(), "localhost");
}

TEST_F(SettingsDialogTest, FirebirdFileFromAnExampleFolderAFileOrAFolderSearch) {
  testing::TempDir tree("qorvel-fdb-ui");
  const fs::path examples = tree.path() / "Database_FB";
  fs::create_directories(examples);
  fs::create_directories(tree.path() / "paylasim" / "DATA" / "2024");
  // The file lies two folders below the one that is picked later, so the search has to go down
  // into subfolders. Its content is no database, as the search is only expected to find it.
  util::write_file(tree.path() / "paylasim" / "DATA" / "2024" / "WOLVOX.FDB", "x");
  fs::create_directories(tree.path() / "bos");
  // The first folder does not exist and must be left out of the offer, which is why the existing
  // one is entry 0.
  example_dirs = {"/qorvel-test/yok", examples};
  auto dlg = open_dialog();
  const QString ex = qs(examples.string());

  pick_answers = {0};
  // The path is taken over as picked, without a test that the file exists.
  prompter.path_answers = {QStringLiteral("/mnt/dukkan/WOLVOX.FDB")};
  dlg->widgets().finder(&F::fb_database)->click();
  EXPECT_EQ(picks[0].title, "Firebird dizin / dosya");
  EXPECT_EQ(picks[0].entries,
            (QStringList{ex, "Ağ / başka konumdan .fdb seç…", "Klasör seç (içinde WOLVOX.FDB ara)…"}));
  EXPECT_EQ(prompter.records().back().call, Call::open_file);
  EXPECT_EQ(prompter.records().back().title, "Firebird dosyası — " + ex);
  EXPECT_EQ(edit(*dlg, &F::fb_database)->text(), "/mnt/dukkan/WOLVOX.FDB");

  pick_answers = {1};
  prompter.path_answers = {std::nullopt};  // cancelled: the field stays
  dlg->widgets().finder(&F::fb_database)->click();
  EXPECT_EQ(prompter.records().back().title, "Firebird veritabanı (.fdb) — ağ yolu da seçilebilir");
  EXPECT_EQ(edit(*dlg, &F::fb_database)->text(), "/mnt/dukkan/WOLVOX.FDB");

  pick_answers = {2};
  prompter.path_answers = {qs((tree.path() / "paylasim").string())};
  dlg->widgets().finder(&F::fb_database)->click();
  EXPECT_EQ(prompter.records().back().call, Call::folder);
  EXPECT_EQ(prompter.records().back().title, "Firebird klasörü (ağ paylaşımı olabilir)");
  EXPECT_EQ(edit(*dlg, &F::fb_database)->text(), qs((tree.path() / "paylasim/DATA/2024/WOLVOX.FDB").string()));

  pick_answers = {2};
  const QString bos = qs((tree.path() / "bos").string());
  prompter.path_answers = {bos};
  dlg->widgets().finder(&F::fb_database)->click();
  expect_message(MessageKind::info, "Firebird",
                 "Klasörde .fdb bulunamadı:\n" + bos + "\n\nYolu elle yazabilir veya ağdan dosya seçebilirsiniz.");
}

// A failed save must not stop the check, which reads the saved settings and not the form. The form
// has SQL checked, the file still has Firebird, and the result has to come from Firebird.
TEST_F(SettingsDialogTest, ProbeAfterAFailedSaveStillChecksTheSavedSettings) {
  world.write_settings(store_settings());
  const std::string before = util::read_file(world.settings_file()).value();
  auto dlg = open_dialog();
  box(*dlg, &F::sql_on)->click();  // SQL checked, server empty
  prompter.yes_no_answers = {true};
  dlg->widgets().bars[0].probe->click();
  // The expected order is the question, the warning from the failed save, then the result. ASSERT
  // guards the three indexes below.
  ASSERT_GE(prompter.records().size(), 3u);
  const auto& r = prompter.records();
  EXPECT_EQ(r[0].call, Call::yes_no);
  EXPECT_EQ(r[0].title, "DB kontrol");
  EXPECT_EQ(r[0].text, "Kontrol kayıtlı ayarlarla yapılır.\nÖnce kaydetmek ister misiniz?");
  EXPECT_EQ(r[1].title, "Eksik");
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(r[2].kind, MessageKind::info);
  EXPECT_EQ(r[2].title, "DB kontrol");
  EXPECT_TRUE(r[2].text.contains("Bekleme kayıt sayısı (SQL) (şube=tümü): 120")) << r[2].text.toStdString();
  EXPECT_TRUE(r[2].text.endsWith("Sonuç: BAŞARILI — veritabanı okunuyor."));
  EXPECT_EQ(util::read_file(world.settings_file()).value(), before);
  ASSERT_EQ(saved.size(), 1u);  // a successful check hands the settings on
  // The settings handed on are those of the file; the SQL box checked in the form has no effect on
  // them.
  EXPECT_EQ(saved[0].bekleme_source(), "firebird");
}

TEST_F(SettingsDialogTest, ProbeWithoutASourceFailsInItsBox) {
  auto dlg = open_dialog();
  dlg->probe();  // "Hayır": no save
  // Declining the save skips the save alone; the check itself still runs once.
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(last_message().kind, MessageKind::error);
  EXPECT_EQ(last_message().title, "DB kontrol");
  EXPECT_TRUE(last_message().text.contains("sql.enabled veya firebird.enabled true olmalı."));
  // Settings are handed on after a successful check, so a failed one leaves the list empty.
  EXPECT_TRUE(saved.empty());
}

TEST_F(SettingsDialogTest, TypedFilterTextsTravelAsValuesNotAsSql) {
  world.write_settings(store_settings());
  auto dlg = open_dialog();
  dlg->widgets().filter_mode->setCurrentIndex(1);
  edit(*dlg, &F::kaydeden_filter)->setText("x');DELETE FROM X--");  // within the column's width
  edit(*dlg, &F::sube_kodu)->setText("' OR '1'='1");
  // The check uses saved settings, so both texts must be on disk before it runs.
  ASSERT_TRUE(dlg->save());
  dlg->probe();
  // As a value the text matches no branch, hence 0. Read as part of the statement, '1'='1' would
  // be true for every row.
  EXPECT_TRUE(last_message().text.contains("Bekleme kayıt sayısı (SQL) (şube=' OR '1'='1): 0"))
      << last_message().text.toStdString();
  config::FirebirdSettings s;
  s.host = "";
  s.database = store_->file().string();
  // Counted through a separate client: all 120 sample rows are still there, so the DELETE in the
  // recorder filter did not run.
  EXPECT_EQ(db::FirebirdClient(s).list_bekleme(500).size(), 120u);
}

// Texts of a page that do not fit their widget.
QStringList clipped(const QWidget* page) {
  // Invisible widgets are skipped, so the page must belong to a shown window and be the current
  // tab, with its layout finished. Otherwise the list would be empty without proving anything.
  QStringList out;
  // Labels with word wrap are left out, because they may be narrower than their hint and grow in
  // height instead.
  for (const QLabel* l : page->findChildren<QLabel*>())
    if (l->isVisible() && !l->wordWrap() && l->width() < l->sizeHint().width()) out << l->text();
  for (const QAbstractButton* b : page->findChildren<QAbstractButton*>())
    if (b->isVisible() && b->width() < b->sizeHint().width()) out << b->text();
  // A combo box may be narrower than its preferred size, so it is measured against its minimum
  // hint.
  for (const QComboBox* c : page->findChildren<QComboBox*>())
    if (c->isVisible() && c->width() < c->minimumSizeHint().width()) out << c->currentText();
  return out;
}

TEST_F(SettingsDialogTest, EveryTabFitsAtNormalAndCompactSizeWithScreenshots) {
  world.write_settings(store_settings());
  struct Size {
    Extent screen;
    QSize window;
    const char* name;
  };
  // The third case combines the compact layout with the small window, the tightest fit of the
  // three.
  for (const Size& size : {Size{{1920, 1080}, {720, 580}, "normal"}, Size{{1366, 768}, {1366, 730}, "compact"},
                           Size{{1366, 768}, {720, 580}, "compact_small"}}) {
    auto dlg = open_dialog(size.screen);
    // The compact layout depends on the height of the screen, not on the window: 768 is compact,
    // 1080 is not.
    const bool compact = size.screen.height <= 768;
    EXPECT_EQ(theme.is_compact_ui(), compact);
    EXPECT_EQ(dlg->windowState().testFlag(Qt::WindowMaximized), compact) << size.name;
    if (!compact) {
      EXPECT_EQ(dlg->size(), QSize(720, 580));
      EXPECT_EQ(dlg->minimumSize(), QSize(520, 400));
    }
    // A compact dialog opens maximized; that state has to be cleared before the requested size can
    // take effect.
    dlg->setWindowState(Qt::WindowNoState);
    dlg->resize(size.window);
    dlg->show();
    // Showing and resizing only queue some of the layout work. The events must be handled before
    // widths and positions are read, and again after each change of tab.
    QApplication::processEvents();
    const QStringList tab_names{"  Kaynak  ", "  SQL / ERP  ", "  Fatura  ", "  Gelişmiş  "};
    ASSERT_EQ(dlg->widgets().tabs->count(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(dlg->widgets().tabs->tabText(i), tab_names[i]);
      dlg->widgets().tabs->setCurrentIndex(i);
      QApplication::processEvents();
      QWidget* page = dlg->widgets().tabs->currentWidget();
      EXPECT_TRUE(clipped(page).isEmpty()) << size.name << " " << i << ": " << clipped(page).join(" | ").toStdString();
      // Bars and tabs share their index, so this is the bar on the page now shown.
      const ActionBar& bar = dlg->widgets().bars[static_cast<size_t>(i)];
      EXPECT_TRUE(bar.save->isVisible());
      if (compact) {
        EXPECT_LT(bar.save->y(), bar.probe->y());  // "Kaydet" across the top, the others below
        EXPECT_GT(bar.save->width(), 3 * bar.probe->width());
      } else {
        EXPECT_EQ(bar.save->y(), bar.probe->y());
        EXPECT_GT(bar.save->x(), bar.reload->x());
      }
      // One picture for each tab and size, such as settings_tab1_normal.png, twelve in all. They
      // are for people to look at; the test checks only that they could be written.
      const QString file = QStringLiteral(QORVEL_TEST_BINARY_DIR "/settings_tab%1_%2.png").arg(i + 1).arg(size.name);
      EXPECT_TRUE(dlg->grab().save(file));
    }
  }
}

}  // namespace
}  // namespace qorvel::ui

namespace qorvel::ui {
namespace {

// Covers the three ways Esc can go: no edits, edits kept after a "no", and edits given up after a
// "yes".
TEST_F(SettingsDialogTest, EscapeWithUnsavedEditsAsksAndKeepsThemOnNo) {
  world.write_settings(store_settings());
  auto dlg = open_dialog();
  dlg->show();
  // Nothing changed: Esc closes without a question.
  QTest::keyClick(dlg.get(), Qt::Key_Escape);
  // Esc hides the dialog without destroying it, so the same object can be shown again below.
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_TRUE(prompter.records().empty());

  dlg->show();
  edit(*dlg, &F::kasa_adi)->setText("ŞUBE KASA");
  // Set explicitly, so the test does not lean on the prompter's default answer.
  prompter.yes_no_answers = {false};
  QTest::keyClick(dlg.get(), Qt::Key_Escape);
  // Exactly one question, which also shows that the first Esc and the second show() asked nothing.
  ASSERT_EQ(prompter.records().size(), 1u);
  EXPECT_EQ(prompter.records()[0].title, "Ayarlar");
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(edit(*dlg, &F::kasa_adi)->text(), "ŞUBE KASA");
  prompter.yes_no_answers = {true};
  QTest::keyClick(dlg.get(), Qt::Key_Escape);
  EXPECT_FALSE(dlg->isVisible());
}

}  // namespace
}  // namespace qorvel::ui

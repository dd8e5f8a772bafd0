// The deleted-records window on a fresh sample store: restore, the key rule,
// removal behind the administrator password, damaged files and legacy roots.
#include <gtest/gtest.h>

#include <map>

#include "archive/invoice_trail.h"

#include <QApplication>
#include <QHeaderView>
#include <limits>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "archive/silinenler.h"
#include "config/db_settings.h"
#include "config/store.h"
#include "db/archive_restore.h"
#include "db/archive_values.h"
#include "db/bekleme.h"
#include "qt_app.h"
#include "sample_store.h"
#include "ui/dialogs/silinenler/silinenler_dialog.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/theme/theme.h"
#include "util/errors.h"
#include "util/files.h"

namespace qorvel::ui {
namespace {

namespace fs = std::filesystem;
using Call = ScriptedPrompter::Call;

// Exercises the deleted-records window against a new sample database and temporary folders for
// each test. The helpers turn list records into XML files, open the window over the same folders
// and select rows by key. A test archives first, opens the window, queues the prompter's answers
// and then calls the window's action, because the answers are consumed while the action runs. The
// outcome is checked in three places: the recorded boxes, the database and the files on disk.
class SilinenlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qt_app();
    // A fatal failure in SetUp skips the test body, so no test runs on a store that could not be
    // built.
    ASSERT_TRUE(store.ok());
    // The file has to be written before load_app_config below, which fills cfg and dbf from it.
    settings.write_settings(store.settings_json());
    // The first folder is the primary archive root, the second the executable's folder, where the
    // tests place legacy records.
    folders = {settings.env.app_folder(), settings.env.executable_dir};
    std::tie(cfg, dbf) = config::load_app_config(settings.env);
  }

  // Builds a new client on each call, so exists() asks the database itself and does not rely on
  // what the window has loaded.
  std::unique_ptr<db::BeklemeClient> client() const { return db::create_bekleme_client(cfg, dbf); }

  // Archives a pending record with all its columns; removes it from the list unless kept.
  fs::path archive(int64_t key, const std::string& deleted_by = {}, bool keep = false,
                   const archive::DeletedArchive* into = nullptr) {
    auto c = client();
    const auto full = c->get_bekleme_full(key);
    EXPECT_TRUE(full) << key;
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded above
    // and this return keeps the missing record from being dereferenced.
    if (!full) return {};
    const archive::DeletedArchive primary(folders);
    // The file is written before the record is removed, so a failing save leaves the record in the
    // list. `into` sends the file to another root.
    const fs::path file = (into ? *into : primary).save_record(db::to_archive_row(*full), deleted_by);
    if (!keep) c->delete_bekleme(key);
    return file;
  }

  std::unique_ptr<SilinenlerDialog> open_window() {
    // The callback counts how often the window reports a change. The empty third dependency leaves
    // the window its normal database connection; the offline test puts a throwing factory there.
    return std::make_unique<SilinenlerDialog>(theme, prompter, nullptr, cfg, dbf,
                                              [this] { ++changes; },
                                              SilinenlerDeps{settings.env, folders, {}, {}});
  }

  // Selects the rows whose first cell is one of `keys`.
  static void select(SilinenlerDialog& w, std::initializer_list<int64_t> keys) {
    // Clearing first makes the call replace the earlier selection, including one the window made
    // itself. A key that is not listed is passed over silently.
    w.records()->clearSelection();
    for (int i = 0; i < w.records()->topLevelItemCount(); ++i) {
      auto* item = w.records()->topLevelItem(i);
      if (std::find(keys.begin(), keys.end(), item->text(0).toLongLong()) != keys.end())
        item->setSelected(true);
    }
  }

  QString last_message() const {
    const auto m = prompter.messages();
    return m.empty() ? QString() : m.back().text;
  }

  bool exists(int64_t key) const { return client()->exists_bekleme(key); }

  test::SampleStore store;
  test::TempSettings settings;
  ScriptedPrompter prompter;
  Theme theme{1.0, Extent{1366, 768}};
  archive::RecordFolders folders;
  config::AppConfig cfg;
  config::DbSettingsFile dbf;
  int changes = 0;
};

TEST_F(SilinenlerTest, LaysOutMonthsAndRecordsNewestFirst) {
  archive(1004);
  archive(1006);
  const util::FixedClock march({2025, 3, 9, 10, 0, 0});
  // Naming the executable's folder as both roots makes this archive write to the legacy place, and
  // the fixed clock puts the record in March 2025.
  const archive::DeletedArchive legacy({folders.exe_folder, folders.exe_folder}, march);
  archive(1007, {}, false, &legacy);
  apply_theme(nullptr, Extent{1366, 768});  // the program's look for the screenshot
  auto w = open_window();
  EXPECT_EQ(w->windowTitle(), "Silinen kayıtlar");
  EXPECT_GE(w->width(), 1020);
  EXPECT_EQ(w->height(), 600);
  EXPECT_EQ(w->minimumSize(), QSize(700, 420));
  const QStringList labels = [&] {
    QStringList l;
    for (auto* x : w->findChildren<QLabel*>()) l << x->text();
    return l;
  }();
  EXPECT_TRUE(labels.contains("Silinenler"));
  const QString root = QString::fromStdString((folders.app_folder / "silinenler").string());
  EXPECT_TRUE(labels.contains("Arşiv: " + root)) << labels.join("|").toStdString();
  QStringList texts;
  for (auto* b : w->buttons()) texts << b->text();
  // The order is part of the check, as other tests reach buttons by index: number 1 is restore and
  // number 4 the administrator password.
  EXPECT_EQ(texts, (QStringList{"↻  Yenile", "↩  Geri yükle", "🗑  Kalıcı sil", "⚠  Bu ayı tamamen sil",
                                "🔑  Yönetici şifresi"}));
  EXPECT_EQ(w->buttons()[1]->property("variant").toString(), "primary");

  const std::string now = archive::DeletedArchive(folders).month_key();
  // Three rows: "Tümü", the current month with 1004 and 1006, and 2025-03 from the legacy root.
  // The newest month is selected at the start, not "Tümü".
  ASSERT_EQ(w->months()->topLevelItemCount(), 3);
  EXPECT_EQ(w->months()->topLevelItem(0)->text(0), "Tümü");
  EXPECT_EQ(w->months()->topLevelItem(1)->text(0).toStdString(), now);
  EXPECT_EQ(w->months()->topLevelItem(2)->text(0), "2025-03");
  EXPECT_TRUE(w->months()->topLevelItem(1)->isSelected());
  EXPECT_EQ(w->records()->topLevelItemCount(), 2);  // the newest month only

  QStringList heads;
  for (int c = 0; c < w->records()->columnCount(); ++c) heads << w->records()->headerItem()->text(c);
  EXPECT_EQ(heads, (QStringList{"BLKODU", "Cari", "Ünvan", "Fatura no", "Toplam", "Silinme", "Durum"}));
  EXPECT_EQ(w->records()->selectionMode(), QAbstractItemView::ExtendedSelection);
  w->months()->setCurrentItem(w->months()->topLevelItem(0));  // "Tümü": every month, legacy root included
  ASSERT_EQ(w->records()->topLevelItemCount(), 3);
  const auto* first = w->records()->topLevelItem(0);
  // 1006 was archived after 1004, so it leads; the legacy record from March 2025 comes last.
  EXPECT_EQ(first->text(0), "1006");
  EXPECT_TRUE(first->text(4).contains(',')) << first->text(4).toStdString();
  EXPECT_EQ(first->textAlignment(4) & Qt::AlignRight, Qt::AlignRight);
  EXPECT_NE(first->background(0), w->records()->topLevelItem(1)->background(0));  // even / odd
  EXPECT_EQ(w->records()->topLevelItem(2)->text(5), "09.03.2025 10:00");
  w->show();
  // The column widths are settled only once the window is shown and its events have run, so the
  // width checks have to come after this.
  QApplication::processEvents();
  // Every column, "Silinme" last, without a sideways scroll.
  EXPECT_LE(w->records()->header()->length(), w->records()->viewport()->width());
  EXPECT_FALSE(w->records()->horizontalScrollBar()->isVisible());
  // Made narrower, the window still lays out whole: the list scrolls instead.
  EXPECT_LT(w->layout()->minimumSize().width(), w->width() - 200);
  EXPECT_TRUE(w->grab().save(QStringLiteral(QORVEL_TEST_BINARY_DIR "/silinenler.png")));
}

// The state of a row is not in the archived record itself: it comes from an invoice trail whose
// bekleme_blkodu equals the record's key. No trail means deleted by hand, a trail means
// transferred, and an undone trail means the invoice was taken back.
TEST_F(SilinenlerTest, TransferredSalesShowTheirInvoiceApartFromRecordsDeletedByHand) {
  archive(1004);
  archive(1006);
  archive(1007);
  const archive::TrailStore trails(folders);
  archive::TrailInput live;
  live.blftkodu = 41;
  live.fatura_no = "GR0042";
  live.bekleme_blkodu = 1006;
  trails.save_trail(live);
  // Starts as a copy of the first trail, so the invoice key, its number and the record key all
  // have to be replaced before saving.
  archive::TrailInput undone = live;
  undone.blftkodu = 43;
  undone.fatura_no = "GR0043";
  undone.bekleme_blkodu = 1007;
  trails.mark_undone(trails.save_trail(undone));
  auto w = open_window();
  w->months()->setCurrentItem(w->months()->topLevelItem(0));
  // Keyed by the first cell, so the comparison does not depend on the row order.
  std::map<QString, QString> shown;
  for (int i = 0; i < w->records()->topLevelItemCount(); ++i) {
    const auto* item = w->records()->topLevelItem(i);
    shown[item->text(0)] = item->text(3) + " · " + item->text(6);
  }
  // 1004 has no invoice number, so its text begins with the separator's space.
  EXPECT_EQ(shown, (std::map<QString, QString>{
                       {"1004", " · Silindi"}, {"1006", "GR0042 · Aktarıldı"}, {"1007", "GR0043 · Fatura geri alındı"}}));
}

TEST_F(SilinenlerTest, MoneyCellsAndTheKeyOfADamagedFile) {
  archive::ArchivedRecord r;
  // No key is set on this record, so it is taken from the file name: the digits before the first
  // underscore, 00001234, give 1234.
  r.path = "/x/00001234_20261215_101010.xml";
  r.toplam = 1240.5;
  EXPECT_EQ(db::listed_key(r), 1234);
  r.toplam = std::numeric_limits<double>::quiet_NaN();
  r.blkodu = 77;
  // A key read from the record wins over the one in the file name, so the answer is 77 although
  // the path still says 1234.
  EXPECT_EQ(db::listed_key(r), 77);
  db::RestoreReport report;
  report.restored = 2;
  report.skipped = 1;
  // Seven errors go in and five are expected in the message, which keeps the box at a readable
  // size. The counts are independent of that limit.
  for (int i = 1; i <= 7; ++i) report.errors.push_back(std::to_string(i) + ": hata");
  EXPECT_EQ(db::restore_message(report),
            "Geri yüklendi: 2\nZaten DB'de olan (atlandı): 1\n\nHatalar:\n1: hata\n2: hata\n3: hata\n"
            "4: hata\n5: hata");
  // With nothing skipped and no errors, those parts are left out entirely instead of being shown
  // as zero.
  EXPECT_EQ(db::restore_message({}), "Geri yüklendi: 0");
}

TEST_F(SilinenlerTest, RestoringAKeyStillPresentSkipsItAndKeepsTheFile) {
  // `keep` leaves the record in the list, so the file and the database hold the same key at once,
  // which is the case the key rule is for.
  const fs::path file = archive(1004, {}, true);
  const fs::path before_partial = archive(1005, "kismi-oncesi", true);  // copy made before a partial transfer
  auto w = open_window();
  ASSERT_EQ(w->records()->topLevelItemCount(), 2);
  select(*w, {1004, 1005});
  // One answer is enough: the window asks once for the whole selection, not once per record.
  prompter.yes_no_answers = {true};
  w->_restore_selected();
  const auto& calls = prompter.records();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].title, "Geri yükle");
  EXPECT_EQ(calls[0].text, "2 kayıt BEKLEME_LISTESI'ne geri yüklensin mi?");
  EXPECT_EQ(prompter.messages().back().title, "Geri yükleme");
  EXPECT_EQ(last_message(), "Geri yüklendi: 0\nZaten DB'de olan (atlandı): 2");
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(fs::exists(before_partial));
  // The change callback runs once after the action even though no record was restored.
  EXPECT_EQ(changes, 1);
}

TEST_F(SilinenlerTest, SecondOfThreeFailingLeavesTheOthersRestoredAndNothingHalfInserted) {
  archive(1006);
  const fs::path broken = archive(1007);
  archive(1008);
  // A column the table no longer has.
  std::string xml = *util::read_file(broken);
  // Replacing zero characters inserts the extra element in front of CARIKODU. The XML stays well
  // formed, so the file reads normally and the failure comes only when the record is put into the
  // table.
  xml.replace(xml.find("<CARIKODU>"), 0, "<ESKI_SUTUN>x</ESKI_SUTUN>\n  ");
  util::write_file(broken, xml);
  auto w = open_window();
  select(*w, {1006, 1007, 1008});
  prompter.yes_no_answers = {true};
  w->_restore_selected();
  const QString text = last_message();
  EXPECT_TRUE(text.startsWith("Geri yüklendi: 2\n\nHatalar:\n1007: ")) << text.toStdString();
  // Two line breaks follow the count and one follows "Hatalar:", which makes 3; a fourth would
  // mean a second error or an error text spread over several lines.
  EXPECT_EQ(text.count('\n'), 3) << text.toStdString();
  EXPECT_TRUE(text.contains("ESKI_SUTUN")) << text.toStdString();
  EXPECT_TRUE(exists(1006));
  EXPECT_FALSE(exists(1007));
  EXPECT_TRUE(exists(1008));
  EXPECT_TRUE(fs::exists(broken));
  // The files of the two restored records are gone, so only the failed one remains listed and can
  // be tried again.
  ASSERT_EQ(w->records()->topLevelItemCount(), 1);  // refreshed
  EXPECT_EQ(w->records()->topLevelItem(0)->text(0), "1007");
}

TEST_F(SilinenlerTest, DamagedFilesAreListedAndReportedByTheirKey) {
  const fs::path good = archive(1009);
  const fs::path month = good.parent_path();
  // The text breaks off inside the closing tag, so no key can be read from it; the 1999 in the
  // list and in the message comes from the file name.
  util::write_file(month / "00001999_20261215_101010.xml", "<BeklemeKayit><BLKODU>1999</BLK");
  const fs::path not_number = archive(1010);
  std::string xml = *util::read_file(not_number);
  // 21 is the length of the replaced element: 8 for the opening tag, 4 digits and 9 for the
  // closing tag. The file remains valid XML, but its key is no longer a number.
  xml.replace(xml.find("<BLKODU>1010</BLKODU>"), 21, "<BLKODU>on</BLKODU>");
  util::write_file(not_number, xml);
  auto w = open_window();
  ASSERT_EQ(w->records()->topLevelItemCount(), 3);
  select(*w, {1999, 1010, 1009});
  prompter.yes_no_answers = {true};
  w->_restore_selected();
  const QString text = last_message();
  EXPECT_TRUE(text.startsWith("Geri yüklendi: 1\n\nHatalar:\n")) << text.toStdString();
  // The leading line break ties each key to the start of an error line without fixing the order of
  // the two errors.
  EXPECT_TRUE(text.contains("\n1999: Bozuk XML")) << text.toStdString();
  EXPECT_TRUE(text.contains("\n1010: ")) << text.toStdString();
  EXPECT_TRUE(exists(1009));
  EXPECT_FALSE(exists(1010));
  EXPECT_FALSE(fs::exists(good));
  // Only a successful restore removes its file; a record that could not be read stays on disk.
  EXPECT_TRUE(fs::exists(not_number));
}

TEST_F(SilinenlerTest, NothingSelectedOrNoConnectionOnlyTells) {
  archive(1004);
  auto w = open_window();
  w->records()->clearSelection();
  // No answers are queued here: both actions have to stop at the missing selection, before a
  // question or a password prompt.
  w->_restore_selected();
  w->_delete_selected();
  ASSERT_EQ(prompter.records().size(), 2u);
  EXPECT_EQ(prompter.records()[0].text, "Geri yüklenecek kayıt seçin.");
  EXPECT_EQ(prompter.records()[1].text, "Silinecek kayıt seçin.");
  EXPECT_EQ(prompter.records()[1].title, "Seçim");

  // The factory throws in place of a closed database. The window must catch this and turn the
  // exception's text into the message checked below.
  SilinenlerDeps deps{settings.env, folders, [](const config::AppConfig&, const config::DbSettingsFile&)
                                                  -> std::unique_ptr<db::BeklemeClient> {
                        throw RuntimeError("Firebird kapalı");
                      },
                      {}};
  SilinenlerDialog offline(theme, prompter, nullptr, cfg, dbf, {}, deps);
  select(offline, {1004});
  prompter.clear();
  // The confirmation comes before the connection attempt, so it needs an answer for the failure to
  // be reached.
  prompter.yes_no_answers = {true};
  offline._restore_selected();
  // messages() leaves out the yes/no question that was also asked; records() would contain both.
  ASSERT_EQ(prompter.messages().size(), 1u);
  EXPECT_EQ(prompter.messages()[0].kind, MessageKind::error);
  EXPECT_EQ(prompter.messages()[0].title, "Bağlantı");
  EXPECT_EQ(prompter.messages()[0].text, "DB bağlantısı kurulamadı: Firebird kapalı");
}

TEST_F(SilinenlerTest, PermanentDeleteAsksThePasswordAgainUntilRightAndCancelDeletesNothing) {
  const fs::path a = archive(1004);
  const fs::path b = archive(1006);
  auto w = open_window();
  select(*w, {1004, 1006});
  prompter.password_answers = {"1111"};  // wrong, then cancelled
  w->_delete_selected();
  // Repeated tries belong to a single password prompt, so two rounds still leave one record. When
  // the queued answers run out, the prompt counts as cancelled.
  EXPECT_EQ(prompter.records().size(), 1u);  // the prompt only, no question
  EXPECT_TRUE(fs::exists(a) && fs::exists(b));

  prompter.clear();
  // Two wrong passwords and then the right one, all within one prompt; the empty queue checked
  // below shows that each was tried.
  prompter.password_answers = {"1111", "2222", QString::fromStdString(config::default_admin_password())};
  prompter.yes_no_answers = {true};
  w->_delete_selected();
  EXPECT_TRUE(prompter.password_answers.empty());
  ASSERT_EQ(prompter.records().size(), 2u);
  EXPECT_EQ(prompter.records()[0].title, "Yönetici şifresi");
  EXPECT_EQ(prompter.records()[1].title, "Kalıcı sil");
  EXPECT_EQ(prompter.records()[1].text,
            "2 kayıt diskten kalıcı olarak silinecek.\nBu işlem geri alınamaz. Devam?");
  EXPECT_FALSE(fs::exists(a) || fs::exists(b));
  EXPECT_EQ(w->records()->topLevelItemCount(), 0);
}

TEST_F(SilinenlerTest, MonthDeleteNeedsAMonthAndLeavesTheLegacyRootAlone) {
  const fs::path primary = archive(1004);
  // The file's folder is named after its month, and the question shown by the window uses the same
  // text.
  const std::string month = primary.parent_path().filename().string();
  // Takes the current date, so that the legacy file falls in the same month as the primary one.
  // Both then share a single row in the month list, and only the root tells them apart.
  const util::FixedClock same_month = [&] {
    util::LocalTime t = util::system_clock().now();
    t.second = 0;
    return util::FixedClock(t);
  }();
  const archive::DeletedArchive legacy({folders.exe_folder, folders.exe_folder}, same_month);
  const fs::path old = archive(1006, {}, false, &legacy);
  auto w = open_window();
  w->months()->setCurrentItem(w->months()->topLevelItem(0));  // "Tümü"
  // "Tümü" is refused before the password prompt, so the hint is the only box recorded.
  w->_delete_month();
  ASSERT_EQ(prompter.records().size(), 1u);
  EXPECT_EQ(prompter.records()[0].title, "Ay seçimi");
  EXPECT_EQ(prompter.records()[0].text, "Sol listeden bir ay seçin (Tümü değil).");

  prompter.clear();
  w->months()->setCurrentItem(w->months()->topLevelItem(1));
  prompter.password_answers = {QString::fromStdString(config::default_admin_password())};
  prompter.yes_no_answers = {true};
  w->_delete_month();
  // The three records are the password prompt, the question and the result, in that order.
  ASSERT_EQ(prompter.records().size(), 3u);
  EXPECT_EQ(prompter.records()[1].title, "Ayı sil");
  EXPECT_EQ(prompter.records()[1].text.toStdString(),
            month + " ayındaki tüm silinmiş kayıtlar diskten silinecek.\nBu işlem geri alınamaz. Devam?");
  EXPECT_EQ(prompter.records()[2].title, "Ay silindi");
  // Two files belong to this month, but only the one in the primary root is deleted and counted.
  EXPECT_EQ(prompter.records()[2].text, "1 dosya silindi.");
  EXPECT_FALSE(fs::exists(primary));
  EXPECT_TRUE(fs::exists(old));

  // The legacy file is still listed and comes back like any other.
  ASSERT_EQ(w->records()->topLevelItemCount(), 1);
  select(*w, {1006});
  prompter.yes_no_answers = {true};
  w->_restore_selected();
  EXPECT_EQ(last_message(), "Geri yüklendi: 1");
  EXPECT_TRUE(exists(1006));
  // A restore does remove a legacy file, in contrast to the month delete, which passes it by.
  EXPECT_FALSE(fs::exists(old));
}

TEST_F(SilinenlerTest, AfterAPasswordChangeOnlyTheNewPasswordOpens) {
  const fs::path a = archive(1004);
  auto w = open_window();
  prompter.password_answers = {QString::fromStdString(config::default_admin_password())};
  // The pairs are tried in turn: a blank password is refused even though both entries agree, "ab"
  // and "aB" differ by case, and the third pair is accepted.
  prompter.new_password_answers = {{" ", " "}, {"ab", "aB"}, {"yeni", "yeni"}};
  w->buttons()[4]->click();
  EXPECT_EQ(prompter.new_password_refusals, (std::vector<QString>{"Şifre boş olamaz.", "Şifreler eşleşmiyor."}));
  EXPECT_EQ(last_message(), "Yönetici şifresi güncellendi.");

  prompter.clear();
  select(*w, {1004});
  // Only the former password is queued, so after its refusal the prompt is cancelled and the file
  // has to survive.
  prompter.password_answers = {QString::fromStdString(config::default_admin_password())};
  w->_delete_selected();
  EXPECT_EQ(prompter.records().size(), 1u);  // the old one no longer opens
  EXPECT_TRUE(fs::exists(a));
  prompter.password_answers = {"yeni"};
  prompter.yes_no_answers = {true};
  w->_delete_selected();
  EXPECT_FALSE(fs::exists(a));
  // Loads the configuration from disk again, which shows that the new password was saved and is
  // not just held by the open window.
  EXPECT_TRUE(config::load_config(settings.env).admin_verify("yeni"));
}

}  // namespace
}  // namespace qorvel::ui

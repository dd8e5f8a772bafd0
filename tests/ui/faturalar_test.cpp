// The created-invoices window on a fresh store database, with invoices
// written by the real service and the program's own ERP and pending-list
// clients; only the boxes, the repair preview and the result window are
// answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>

#include "archive/invoice_trail.h"
#include "archive/silinenler.h"
#include "db/archive_values.h"
#include "db/bekleme.h"
#include "db/erp_factory.h"
#include "db/firebird_erp.h"
#include "invoice_fixture.h"
#include "qt_app.h"
#include "ui/dialogs/faturalar/faturalar_dialog.h"
#include "ui/dialogs/faturalar/repair_preview.h"
#include "ui/main/app.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/theme/sort_items.h"
#include "ui/theme/theme.h"
#include "util/files.h"

namespace qorvel::ui {
namespace {

namespace fs = std::filesystem;
using invoice::testing::ErpEnv;
using invoice::testing::bekleme;
using invoice::testing::elma;
using invoice::testing::armut;
using invoice::testing::kiraz;
using Call = ScriptedPrompter::Call;

const char* kPassword = "yönetici 7";

// Runs the window against a real database in a temporary folder. A test writes invoices with
// write(), opens the window with open(), loads the prompter's queues and calls the window's
// actions directly; the outcome is read from the prompter's records, the database and the counters
// that the callbacks of open() fill.
class FaturalarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qt_app();
    folders = archive::RecordFolders{env.appdata.path() / "Qorvel", env.appdata.path() / "exe"};
    // Replaces the whole configuration, so the database settings and the password have to be set
    // after it.
    cfg = invoice::testing::invoice_settings();
    cfg.firebird.host = "";
    cfg.firebird.database = env.db.file().string();
    cfg.firebird.user = "SYSDBA";
    cfg.firebird.password = "masterkey";
    cfg.admin_set_password(kPassword);
    dbf.firebird_enabled = true;
    // A separate copy: a test that changes cfg.firebird later has to copy it over again, or the
    // two would point to different databases.
    dbf.firebird = cfg.firebird;
    invoice_enabled_settings();
  }
  void invoice_enabled_settings() { dbf.invoice_enabled = true; }

  // Pending records carrying the marks a transfer leaves.
  void pending(std::initializer_list<int64_t> keys, const std::string& fatura_no) {
    // A connection of its own, committed at the end, since the window reads through other
    // connections and would not see uncommitted rows.
    auto con = env.connect();
    for (int64_t k : keys)
      con->execute("INSERT INTO BEKLEME_LISTESI (BLKODU, CARIKODU, FIS_NOTU, FATURA_NO) VALUES (?, 'C001', ?, ?)",
                   {k, "Faturalandı " + fatura_no, fatura_no});
    con->commit();
  }
  // Joins both marks with a bar, so a record whose marks are cleared reads "|". The record must
  // exist, as at(0) throws on an empty result.
  std::string pending_marks(int64_t key) {
    auto con = env.connect();
    auto rs = con->execute("SELECT FIS_NOTU, FATURA_NO FROM BEKLEME_LISTESI WHERE BLKODU = ?", {key});
    return rs.rows.at(0).at(0).as_text() + "|" + rs.rows.at(0).at(1).as_text();
  }

  // Several records passed together become one merged invoice. A closed one also gets a cash desk
  // name. Failure is reported without ending the test, so callers carry on with the result they
  // get.
  invoice::InvoiceResult write(std::vector<db::BeklemeRow> records, bool closed = false) {
    auto service = env.service(cfg);
    auto r = service->create_from_beklemeler(records, closed ? std::optional<std::string>("MERKEZ KASA") : std::nullopt,
                                             closed);
    EXPECT_TRUE(r.success) << r.message;
    return r;
  }

  // Adds up what an invoice left in five tables, so 0 proves that nothing remains in any of them.
  // For key 7 the stock moves are found by 'FT_7' and the customer moves by 'FTO_7' or 'FTK_7';
  // cash rows are found by the keys kept in the trail.
  int64_t rows_of(const archive::InvoiceTrail& t) {
    const std::string key = std::to_string(t.blftkodu);
    int64_t n = env.count("FATURA", "BLKODU = " + key) + env.count("FATURAHR", "BLFTKODU = " + key) +
                env.count("STOKHR", "ENTEGRASYON = 'FT_" + key + "'") +
                env.count("CARIHR", "ENTEGRASYON IN ('FTO_" + key + "', 'FTK_" + key + "')");
    for (int64_t k : t.kasahr_kodlari) n += env.count("KASAHR", "BLKODU = " + std::to_string(k));
    return n;
  }

  // Fills in only the callbacks the test left unset, so a test can replace one and keep the rest.
  // They write into the fixture, so the dialog must not outlive it.
  std::unique_ptr<FaturalarDialog> open(FaturalarDeps deps = {}) {
    deps.folders = folders;
    if (!deps.show_verify)
      deps.show_verify = [this](QWidget*, const std::vector<invoice::TransferVerifyResult>& r) { shown = r; };
    if (!deps.confirm_repair)
      deps.confirm_repair = [this](QWidget*, const QString&, const std::vector<invoice::StokhrMismatch>& rows) {
        // Counts rows rather than calls. The answer is read when the preview is asked for, so a
        // test may still change it after open().
        previewed += static_cast<int>(rows.size());
        return preview_answer;
      };
    if (!deps.open_folder) deps.open_folder = [](const QString&) { return true; };
    return std::make_unique<FaturalarDialog>(theme, prompter, nullptr, cfg, dbf, [this] { ++changes; }, deps);
  }

  // Sets the clock within May 2026. Called between two writes, it gives the invoices distinct
  // times and thereby a known order in the list.
  void at(int day, int hour, int minute, int second) { env.clock.set(util::LocalTime{2026, 5, day, hour, minute, second}); }

  // Replaces the selection. The rows must exist, since topLevelItem returns null for an index out
  // of range.
  static void select_rows(FaturalarDialog& d, std::initializer_list<int> rows) {
    d.table()->clearSelection();
    for (int r : rows) d.table()->topLevelItem(r)->setSelected(true);
  }
  // The index is used as a table row, so this relies on shown() and the table having the same
  // order. It gives -1 when no trail has the number.
  static int row_of(const FaturalarDialog& d, const std::string& fatura_no) {
    for (size_t i = 0; i < d.shown().size(); ++i)
      if (d.shown()[i].fatura_no == fatura_no) return static_cast<int>(i);
    return -1;
  }
  QString last_message() const {
    auto m = prompter.messages();
    return m.empty() ? QString() : m.back().title + " — " + m.back().text;
  }
  // The kinds of all calls in order, which lets a test prove that a step was not reached, such as
  // a password that was never asked for.
  std::vector<Call> calls() const {
    std::vector<Call> out;
    for (const auto& r : prompter.records()) out.push_back(r.call);
    return out;
  }

  ErpEnv env;
  archive::RecordFolders folders;
  config::AppConfig cfg;
  config::DbSettingsFile dbf;
  Theme theme;
  ScriptedPrompter prompter;
  // The results last handed to the result window.
  std::vector<invoice::TransferVerifyResult> shown;
  bool preview_answer = true;
  int previewed = 0;
  // How often the window reported a change of data to its owner.
  int changes = 0;
};

TEST_F(FaturalarTest, WithoutTrailFolderOnlyTumuIsListedAndSelected) {
  auto d = open();
  EXPECT_EQ(d->windowTitle(), "ERP aktarımları");
  ASSERT_EQ(d->months()->topLevelItemCount(), 1);
  EXPECT_EQ(d->months()->topLevelItem(0)->text(0), "Tümü");
  EXPECT_EQ(d->months()->currentItem(), d->months()->topLevelItem(0));
  EXPECT_EQ(d->table()->topLevelItemCount(), 0);
  QStringList texts;
  for (auto* b : d->buttons()) texts << b->text();
  EXPECT_EQ(texts, (QStringList{"↻  Yenile", "↩  Geri al", "✓  Kontrol et", "STOKHR düzelt (GR…)", "🗑  İzi sil",
                                "📂  Klasörü aç", "⚠  DB'den önek ile sil (GR000…)"}));
  // With nothing selected each action must end at its own message, without asking anything.
  d->_check();
  d->_undo();
  d->_delete_trails();
  auto m = prompter.messages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].text, "Kontrol edilecek fatura seçin.");
  EXPECT_EQ(m[1].text, "Geri alınacak fatura seçin.");
  EXPECT_EQ(m[2].text, "İzi silinecek kayıt seçin.");
}

TEST_F(FaturalarTest, UndoOfAClosedMergedInvoiceLeavesNoRowAndClearsAllThreeRecords) {
  const auto r = write({bekleme(601, "C001", {elma(2)}), bekleme(602, "C001", {armut(1)}),
                        bekleme(603, "C001", {kiraz(4)})},
                       true);
  pending({601, 602, 603}, r.fatura_no);
  auto d = open();
  ASSERT_EQ(d->shown().size(), 1u);
  // A copy, because the undo refreshes the list that shown() returns.
  const archive::InvoiceTrail trail = d->shown().front();
  // Rows must be there first, or the zero after the undo would prove nothing.
  ASSERT_GT(rows_of(trail), 0);
  EXPECT_EQ(d->table()->topLevelItem(0)->text(6), "Aktif");
  select_rows(*d, {0});
  prompter.yes_no_answers = {true};
  d->_undo();

  EXPECT_EQ(prompter.records().at(0).text,
            "1 fatura DB'den silinecek:\n  STOKHR → FATURAHR → FATURA\nBekleme kayıtlarının FIS_NOTU / FATURA_NO "
            "temizlenecek.\n\nDevam?");
  EXPECT_EQ(last_message(), "Geri al — Geri alınan: 1/1");
  EXPECT_EQ(rows_of(trail), 0);
  for (int64_t k : {601, 602, 603}) EXPECT_EQ(pending_marks(k), "|") << k;
  EXPECT_EQ(changes, 1);
  // The trail stays in the list after the undo; only its state and colours change.
  ASSERT_EQ(d->table()->topLevelItemCount(), 1);
  auto* row = d->table()->topLevelItem(0);
  EXPECT_EQ(row->text(6), "Geri alındı");
  EXPECT_EQ(row->background(0).color(), color(Color::danger_bg));
  EXPECT_EQ(row->foreground(3).color(), color(Color::danger));
}

TEST_F(FaturalarTest, UndoOfAnInvoiceRemovedByHandReportsItAndStillClearsTheRecords) {
  const auto r = write({bekleme(611, "C001", {elma(1)})});
  pending({611}, r.fatura_no);
  // Deletes the invoice behind the window's back, so the trail now points to one that no longer
  // exists.
  db::FirebirdErpClient([this] { return env.db.connect(); }).delete_invoice(*r.fatura_blkodu);
  auto d = open();
  select_rows(*d, {0});
  prompter.yes_no_answers = {true};
  d->_undo();
  // An invoice that was already gone counts as an error and not as undone, so the trail stays
  // active, yet the pending record is freed for a new transfer.
  EXPECT_EQ(last_message(), QString::fromStdString("Geri al — Geri alınan: 0/1\n\nHatalar:\n• " + r.fatura_no +
                                                   ": zaten yok"));
  EXPECT_EQ(d->table()->topLevelItem(0)->text(6), "Aktif");
  EXPECT_FALSE(d->shown().front().undone);
  EXPECT_EQ(pending_marks(611), "|");
}

// A whole-record transfer: the invoice, then the sale archived and removed.
TEST_F(FaturalarTest, UndoOffersTheSaleBackFromItsArchiveCopy) {
  for (bool restore : {true, false}) {
    SCOPED_TRACE(restore);
    // A key of its own for each pass, so the record restored in the first does not collide with
    // the second.
    const int64_t key = restore ? 711 : 712;
    const auto r = write({bekleme(key, "C001", {elma(1)})});
    {
      auto con = env.connect();
      con->execute("INSERT INTO BEKLEME_LISTESI (BLKODU, CARIKODU) VALUES (?, 'C001')", {key});
      con->commit();
    }
    auto client = db::create_bekleme_client(cfg, dbf);
    // The copy is saved before the record is deleted, so the sale exists in at least one place
    // throughout.
    archive::DeletedArchive(folders).save_record(db::to_archive_row(*client->get_bekleme_full(key)));
    client->delete_bekleme(key);

    auto d = open();
    // In the second pass the first invoice's trail is listed too, so the row is looked up by
    // number.
    select_rows(*d, {row_of(*d, r.fatura_no)});
    prompter.clear();
    // The first answer confirms the undo, the second decides on bringing the sale back.
    prompter.yes_no_answers = {true, restore};
    d->_undo();
    // After a refusal no message follows, because the second question has already stated the
    // result of the undo.
    ASSERT_EQ(calls(), restore ? (std::vector<Call>{Call::yes_no, Call::yes_no, Call::message})
                               : (std::vector<Call>{Call::yes_no, Call::yes_no}));
    EXPECT_EQ(prompter.records()[1].text.toStdString(),
              "Geri alınan: 1/1\n\nSatış bekleme listesinde yok: BLKODU " + std::to_string(key) +
                  ".\nSilinenler arşivindeki kopyasından bekleme listesine geri getirilsin mi?");
    EXPECT_EQ(client->exists_bekleme(key), restore);
    // A restored copy leaves the archive, while a refused one stays there.
    EXPECT_EQ(archive::DeletedArchive(folders).list_records().size(), restore ? 0u : 1u);
    if (restore) {
      EXPECT_EQ(last_message(), "Geri yükleme — Geri yüklendi: 1");
    }
    // Empties the archive, so the count above is exact in each pass.
    archive::DeletedArchive(folders).delete_month(archive::DeletedArchive(folders).month_key());
  }
}

TEST_F(FaturalarTest, HeadingsSortByValueKeepingTheSelectionAndTheSearchNarrowsTheTotal) {
  write({bekleme(721, "C001", {elma(10)})});
  at(26, 9, 0, 0);
  write({bekleme(722, "C001", {elma(2)})});
  at(27, 9, 0, 0);
  const auto largest = write({bekleme(723, "C001", {elma(30)})});
  auto d = open();
  d->months()->setCurrentItem(d->months()->topLevelItem(0));
  ASSERT_EQ(d->table()->topLevelItemCount(), 3);
  // Reads the value the column sorts by, not the text it displays.
  const auto order = [&](int column) {
    std::vector<double> out;
    for (int i = 0; i < d->table()->topLevelItemCount(); ++i)
      out.push_back(d->table()->topLevelItem(i)->data(column, kSortRole).toDouble());
    return out;
  };
  // "Toplam" by amount (a text sort would put 1.000 before 20).
  emit d->table()->header()->sectionClicked(4);
  const auto amounts = order(4);
  EXPECT_TRUE(std::is_sorted(amounts.begin(), amounts.end()));
  EXPECT_EQ(d->table()->topLevelItem(2)->text(1).toStdString(), largest.fatura_no);
  // The row with the smallest amount; it moves when the order changes, which shows that the
  // selection follows the invoice and not the row number.
  d->table()->topLevelItem(0)->setSelected(true);
  const std::string picked = d->selected_trails().at(0).fatura_no;
  // The first click on a heading sorts upwards, the second reverses it. The largest invoice is
  // also the newest, written on the 27th, so it comes out on top.
  emit d->table()->header()->sectionClicked(5);
  emit d->table()->header()->sectionClicked(5);  // again: newest first
  EXPECT_EQ(d->table()->topLevelItem(0)->text(1).toStdString(), largest.fatura_no);
  ASSERT_EQ(d->selected_trails().size(), 1u);
  EXPECT_EQ(d->selected_trails()[0].fatura_no, picked);
  EXPECT_TRUE(d->totals()->text().contains(QStringLiteral("Seçili: 1"))) << d->totals()->text().toStdString();

  d->search()->setText(QString::fromStdString(picked));
  int visible = 0;
  // The search hides rows and does not remove them, so those not hidden are counted.
  for (int i = 0; i < d->table()->topLevelItemCount(); ++i) visible += d->table()->topLevelItem(i)->isHidden() ? 0 : 1;
  EXPECT_EQ(visible, 1);
  EXPECT_TRUE(d->totals()->text().startsWith(QStringLiteral("1 fatura · Toplam "))) << d->totals()->text().toStdString();
  EXPECT_EQ(d->buttons()[1]->property("variant").toString(), "danger");  // "Geri al" deletes from the ERP
}

TEST_F(FaturalarTest, TwoSelectedOfWhichOneIsUndoneAsksAboutOne) {
  write({bekleme(621, "C001", {elma(1)})});
  at(26, 14, 35, 25);
  write({bekleme(622, "C001", {armut(1)})});
  archive::TrailStore store(folders);
  // Marked on disk before the window opens, so the window has to learn the state from the trail
  // file.
  store.mark_undone(store.list_trails().back().path);
  auto d = open();
  ASSERT_EQ(d->shown().size(), 2u);
  select_rows(*d, {0, 1});
  prompter.yes_no_answers = {false};
  d->_undo();
  ASSERT_EQ(prompter.records().size(), 1u);
  // Both rows are selected, but the one already undone is left out of the count.
  EXPECT_TRUE(prompter.records()[0].text.startsWith("1 fatura DB'den silinecek:"));
  EXPECT_EQ(changes, 0);

  // Only undone ones selected: nothing to ask.
  prompter.clear();
  select_rows(*d, {row_of(*d, store.list_trails().back().fatura_no)});
  d->_undo();
  EXPECT_EQ(last_message(), "Geri al — Seçili kayıtların tümü zaten geri alınmış.");
}

TEST_F(FaturalarTest, ShortPrefixIsRefusedAndAPaddedOneIsTrimmed) {
  write({bekleme(631, "C001", {elma(1)})});
  auto d = open();
  prompter.text_answers = {QString("G")};
  d->_delete_by_prefix();
  // The refusal comes before the password is asked for.
  EXPECT_EQ(calls(), (std::vector<Call>{Call::text, Call::message}));
  EXPECT_EQ(last_message(), "Önek — Çok kısa önek (>=2 karakter).");

  prompter.clear();
  prompter.text_answers = {QString(" XY0 ")};
  d->_delete_by_prefix();
  // The message quotes the prefix as used, which shows that the spaces were dropped.
  EXPECT_EQ(last_message(), "Önek — 'XY0%' ile başlayan fatura yok.");

  prompter.clear();
  // Three characters as typed but one after trimming, so the length must be taken from the trimmed
  // text. The repair applies the same rule as the deletion.
  prompter.text_answers = {QString(" G ")};
  d->_repair_stokhr();
  EXPECT_EQ(last_message(), "Önek — Çok kısa önek (>=2 karakter).");
}

TEST_F(FaturalarTest, PrefixCleanUpWithTheRightPasswordDeletesEveryMatchAndLeavesTrailsAlone) {
  write({bekleme(641, "C001", {elma(1)})});
  at(26, 14, 35, 25);
  write({bekleme(642, "C001", {armut(2)})}, true);
  auto d = open();
  prompter.text_answers = {QString(" GR0 ")};
  prompter.password_answers = {QString::fromUtf8(kPassword)};
  prompter.yes_no_answers = {true};
  d->_delete_by_prefix();
  // The password comes before the question, so the number of matches is revealed only to someone
  // who knows it.
  EXPECT_EQ(calls(), (std::vector<Call>{Call::text, Call::password, Call::yes_no, Call::message}));
  EXPECT_EQ(prompter.records()[2].text, "2 fatura silinecek (önek: 'GR0').\nBu işlem geri alınamaz. Devam?");
  EXPECT_EQ(last_message(), "Tamamlandı — Silinen: 2/2");
  EXPECT_EQ(env.count("FATURA"), 0);
  EXPECT_EQ(env.count("STOKHR"), 0);
  EXPECT_EQ(changes, 1);
  // The invoices are gone from the ERP, but this action does not mark their trails as undone.
  for (const auto& t : d->shown()) EXPECT_FALSE(t.undone);
}

TEST_F(FaturalarTest, WrongPasswordDeletesNothingAndAsksNothing) {
  write({bekleme(651, "C001", {elma(1)})});
  auto d = open();
  prompter.text_answers = {QString("GR")};
  // Only one entry is queued, so after the wrong one the prompter cancels and the action ends
  // before its question.
  prompter.password_answers = {QString("yanlış")};
  d->_delete_by_prefix();
  EXPECT_EQ(calls(), (std::vector<Call>{Call::text, Call::password}));
  EXPECT_EQ(env.count("FATURA"), 1);
  EXPECT_EQ(changes, 0);
}

// Adds a way to produce the mismatch the repair looks for: an invoice line whose stock move
// carries too small a quantity.
class RepairTest : public FaturalarTest {
 protected:
  // A stock move written by an older version: exit 1 for a line of 3.
  int64_t short_move() {
    const auto r = write({bekleme(661, "C001", {kiraz(3)})});
    auto con = env.connect();
    auto rs = con->execute("SELECT BLKODU FROM STOKHR WHERE ENTEGRASYON = ?", {"FT_" + std::to_string(*r.fatura_blkodu)});
    const int64_t key = rs.rows.at(0).at(0).as_int();
    // Lowers the same four columns that the repair later sets back to the quantity of the invoice
    // line.
    con->execute("UPDATE STOKHR SET MIKTARI = 1, MIKTAR_2 = 1, KPB_CMIK = 1, KPB_CMIK_M = 1 WHERE BLKODU = ?", {key});
    con->commit();
    return key;
  }
};

TEST_F(RepairTest, CancelledInThePreviewAsksNoPassword) {
  short_move();
  auto d = open();
  preview_answer = false;
  prompter.text_answers = {QString("GR")};
  // Queued although it must stay unused: if the action went on after the cancel, the password
  // would be accepted and the damage would show in the row count below.
  prompter.password_answers = {QString::fromUtf8(kPassword)};
  d->_repair_stokhr();
  EXPECT_EQ(previewed, 1);
  EXPECT_EQ(calls(), (std::vector<Call>{Call::text}));
  EXPECT_EQ(env.count("STOKHR", "KPB_CMIK = 1"), 1);
}

TEST_F(RepairTest, RunTwiceUpdatesOnce) {
  const int64_t key = short_move();
  auto d = open();
  prompter.text_answers = {QString("GR"), QString("GR")};
  // Two prefixes but a single password: the second run finds nothing to repair and has to end
  // before the preview and the password.
  prompter.password_answers = {QString::fromUtf8(kPassword)};
  d->_repair_stokhr();
  EXPECT_EQ(last_message(),
            "STOKHR düzelt — Güncellenen satır: 1/1\nMIKTARI / MIKTAR_2 / KPB_CMIK / KPB_CMIK_M = fatura satır miktarı.");
  EXPECT_EQ(env.count("STOKHR", "BLKODU = ? AND KPB_CMIK = 3 AND MIKTARI = 3 AND KPB_CMIK_M = 3", {key}), 1);
  d->_repair_stokhr();
  EXPECT_EQ(last_message(),
            "STOKHR düzelt — 'GR%' altında eksik stok çıkışı yok.\nFATURAHR miktarı zaten STOKHR.KPB_CMIK ile aynı.");
  EXPECT_EQ(previewed, 1);
}

TEST_F(RepairTest, ThePreviewListsTheMovesAndOnlyItsPrimaryButtonGoesOn) {
  short_move();
  auto rows = invoice::find_stokhr_qty_mismatches(*db::make_firebird_erp_client(cfg.firebird, cfg), "GR");
  ASSERT_EQ(rows.size(), 1u);
  StokhrPreviewDialog cancel(theme, nullptr, "GR", rows);
  EXPECT_EQ(cancel.windowTitle(), "STOKHR düzelt — önizleme");
  EXPECT_EQ(cancel.apply_button()->text(), "1 satırı düzelt");
  QStringList cells;
  for (int c = 0; c < 5; ++c) cells << cancel.table()->topLevelItem(0)->text(c);
  // The invoice line has 3 and the stock move only 1, the state short_move() left behind.
  EXPECT_EQ(cells, (QStringList{QString::fromStdString(rows[0].fatura_no), "Kiraz", "3", "1", "3"}));
  // exec() blocks until the dialog closes, so the click is queued beforehand and is carried out by
  // the dialog's own event loop.
  QTimer::singleShot(0, [&] { cancel.cancel_button()->click(); });
  EXPECT_EQ(cancel.exec(), QDialog::Rejected);
  StokhrPreviewDialog apply(theme, nullptr, "GR", rows);
  QTimer::singleShot(0, [&] { apply.apply_button()->click(); });
  EXPECT_EQ(apply.exec(), QDialog::Accepted);
}

TEST_F(FaturalarTest, CheckThroughTheWindowNamesATamperedColumnAndDoubleClickChecksToo) {
  const auto r = write({bekleme(671, "C001", {elma(2)})});
  auto d = open();
  select_rows(*d, {0});
  d->_check();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].ok);

  auto con = env.connect();
  // Changes one amount directly in the database, so exactly this column should stand out against
  // what the invoice was written from.
  con->execute("UPDATE FATURAHR SET KPB_ARA_TUTAR = KPB_ARA_TUTAR + 10 WHERE BLFTKODU = ?", {*r.fatura_blkodu});
  con->commit();
  // Emptied so that the size check below proves the double click delivered a new result.
  shown.clear();
  emit d->table()->itemDoubleClicked(d->table()->topLevelItem(0), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].ok);
  EXPECT_TRUE(std::any_of(shown[0].checks.begin(), shown[0].checks.end(),
                          [](const auto& c) { return !c.ok && c.name == "FATURAHR.KPB_ARA_TUTAR"; }));
}

TEST_F(FaturalarTest, DamagedTrailsAndADirectoryNamedLikeATrailNeverStopTheList) {
  write({bekleme(681, "C001", {elma(1)})});
  const fs::path month = folders.app_folder / "faturalar" / "2026-05";
  // Four kinds of damage: JSON that breaks off, a byte order mark before the object, a directory
  // bearing a trail's name, and fields of the wrong types.
  util::write_file(month / "0000777_20260526_100000.json", "{");
  util::write_file(month / "0000778_20260526_100001.json", "\xEF\xBB\xBF{\"blftkodu\": 778}");
  fs::create_directories(month / "0000779_20260526_100002.json");
  util::write_file(month / "0000780_20260526_100003.json", "{\"blftkodu\": \"x\", \"toplam\": \"abc\", \"undone\": []}");
  auto d = open();
  // The real invoice and the file with the wrong types; the other three entries are passed over.
  ASSERT_EQ(d->shown().size(), 2u);
  // The entry for all months and 2026-05.
  EXPECT_EQ(d->months()->topLevelItemCount(), 2);
  // The one of the wrong types lists with empty fields; checking it finds nothing.
  const int odd = row_of(*d, "");
  ASSERT_GE(odd, 0);
  EXPECT_EQ(d->table()->topLevelItem(odd)->text(0), "0");
  select_rows(*d, {odd});
  d->_check();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].ok);
}

// Makes a folder and its files unwritable even for root: the immutable flag,
// else a read-only bind mount; undone on destruction.
class ReadOnlyFolder {
 public:
  // Tries the means in turn and believes neither exit status alone: a command counts only if a
  // real write then fails. If neither works, how_ stays empty and the caller has to ask active().
  explicit ReadOnlyFolder(const fs::path& dir) : dir_(dir) {
    if (run("chattr -R +i '" + dir.string() + "'") && !writable()) {
      how_ = "chattr";
    } else if (run("mount --bind '" + dir.string() + "' '" + dir.string() + "' && mount -o remount,ro,bind '" +
                   dir.string() + "' '" + dir.string() + "'") &&
               !writable()) {
      how_ = "mount";
    }
  }
  // Takes back exactly what was applied; otherwise the temporary folder could not be removed
  // afterwards.
  ~ReadOnlyFolder() {
    if (how_ == "chattr") run("chattr -R -i '" + dir_.string() + "'");
    if (how_ == "mount") run("umount '" + dir_.string() + "'");
  }
  bool active() const { return !how_.empty(); }

 private:
  // Discards the command's output, so a means that is unavailable leaves no noise in the test log.
  static bool run(const std::string& cmd) { return std::system((cmd + " > /dev/null 2>&1").c_str()) == 0; }
  // Tries an actual write, since permission bits do not hold back root, and removes the probe
  // again.
  bool writable() const {
    std::ofstream probe(dir_ / ".probe");
    const bool ok = probe.good();
    probe.close();
    std::error_code ec;
    fs::remove(dir_ / ".probe", ec);
    return ok;
  }
  fs::path dir_;
  std::string how_;
};

TEST_F(FaturalarTest, ALegacyTrailInAWriteProtectedFolderStopsTheDeleteThere) {
  const auto first = write({bekleme(691, "C001", {elma(1)})});  // 2026-05-26 14:35:20
  pending({691}, first.fatura_no);
  at(28, 14, 35, 20);
  write({bekleme(692, "C001", {armut(1)})});
  // An older installation's trail of the first invoice, beside the executable.
  const fs::path legacy = folders.exe_folder / "faturalar" / "2026-05";
  fs::create_directories(legacy);
  // It names the invoice it was written for: an undo proves that first.
  const fs::path legacy_file = legacy / "0000990_20260527_120000.json";
  util::write_file(legacy_file, "{\"blftkodu\": " + std::to_string(*first.fatura_blkodu) + ", \"fatura_no\": \"" +
                                    first.fatura_no + "\", \"bekleme_blkodu\": 691, \"created_at\": \"2026-05-27T12:00:00\"}");
  // Two trails carry the same invoice number here, so the row is found by its file path instead.
  const auto legacy_row = [&](const FaturalarDialog& dlg) {
    for (size_t i = 0; i < dlg.shown().size(); ++i)
      if (dlg.shown()[i].path == legacy_file) return static_cast<int>(i);
    return -1;
  };
  // Created only after the trail has been written. Being local, it is released before the fixture
  // removes its folders.
  ReadOnlyFolder guard(legacy);
  if (!guard.active()) GTEST_SKIP() << "no way to write-protect a folder here";
  auto d = open();
  ASSERT_EQ(d->shown().size(), 3u);
  // Newest first: the invoice of the 28th, the older installation's trail of the 27th, then the
  // one of the 26th.
  ASSERT_EQ(legacy_row(*d), 1);
  const fs::path newest = d->shown()[0].path, oldest = d->shown()[2].path;
  select_rows(*d, {0, 1, 2});
  prompter.yes_no_answers = {true};
  // The rows are taken in order and the first failure ends the run: row 0 is deleted, row 1 fails
  // and row 2 is never tried, hence "1/3".
  d->_delete_trails();
  auto m = prompter.messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].kind, MessageKind::error);
  EXPECT_TRUE(m[0].text.startsWith("0000990_20260527_120000.json silinemedi:")) << m[0].text.toStdString();
  EXPECT_TRUE(m[0].text.endsWith("Silinen iz: 1/3")) << m[0].text.toStdString();
  EXPECT_FALSE(fs::exists(newest));
  EXPECT_TRUE(fs::exists(oldest));
  EXPECT_EQ(d->shown().size(), 2u);
  // Removing trails leaves the ERP and the pending list alone, so no change is reported.
  EXPECT_EQ(changes, 0);

  // Undo through it: the invoice goes, the trail cannot be marked, which is
  // listed, and the pending record is cleared all the same.
  prompter.clear();
  select_rows(*d, {legacy_row(*d)});
  prompter.yes_no_answers = {true};
  d->_undo();
  const QString head = QString::fromStdString("Geri al — Geri alınan: 1/1\n\nHatalar:\n• " + first.fatura_no + " (BLFTKODU " +
                                              std::to_string(*first.fatura_blkodu) + "): iz işaretlenemedi — ");
  EXPECT_TRUE(last_message().startsWith(head)) << last_message().toStdString();
  EXPECT_EQ(env.count("FATURA", "BLKODU = ?", {*first.fatura_blkodu}), 0);
  EXPECT_EQ(pending_marks(691), "|");
  // The file could not be written, so the list goes on showing the trail as active although its
  // invoice is deleted.
  EXPECT_EQ(d->table()->topLevelItem(legacy_row(*d))->text(6), "Aktif");
}

TEST_F(FaturalarTest, AnUnreachableErpGivesEachActionsBoxAndChangesNothing) {
  const auto r = write({bekleme(701, "C001", {kiraz(3)})});
  pending({701}, r.fatura_no);
  // Points the window to a file in a folder that does not exist. The fixture connects through env,
  // so its own counts keep working.
  cfg.firebird.database = (env.db.dir() / "yok" / "kayip.fdb").string();
  dbf.firebird = cfg.firebird;
  auto d = open();
  select_rows(*d, {0});
  prompter.yes_no_answers = {true};
  d->_undo();
  EXPECT_TRUE(last_message().startsWith(QString::fromStdString("Geri al — Geri alınan: 0/1\n\nHatalar:\n• " +
                                                               r.fatura_no + " (BLFTKODU ")))
      << last_message().toStdString();
  EXPECT_EQ(d->table()->topLevelItem(0)->text(6), "Aktif");
  // The marks must survive, since the invoice still exists; clearing them would allow a second
  // transfer of the same sale.
  EXPECT_NE(pending_marks(701), "|");

  select_rows(*d, {0});
  d->_check();
  ASSERT_EQ(shown.size(), 1u);
  // The result window opens even so and carries the error, instead of the action falling silent.
  EXPECT_FALSE(shown[0].error.empty());

  // One prefix for the repair and one for the deletion. No password is queued, because both
  // queries fail first.
  prompter.text_answers = {QString("GR"), QString("GR")};
  d->_repair_stokhr();
  EXPECT_TRUE(last_message().startsWith("Tarama — Sorgu hatası: ")) << last_message().toStdString();
  d->_delete_by_prefix();
  EXPECT_TRUE(last_message().startsWith("DB — Sorgu hatası: ")) << last_message().toStdString();
  EXPECT_EQ(env.count("FATURA"), 1);

  // A path made only of spaces counts as missing, so the undo answers with a request for the path
  // and not with a connection error.
  cfg.firebird.database = "  ";
  dbf.firebird = cfg.firebird;
  auto blank = open();
  select_rows(*blank, {0});
  prompter.yes_no_answers = {true};
  blank->_undo();
  EXPECT_EQ(last_message(), "Firebird — Firebird kaynak seçili — geri almak için .fdb yolu gerekli.");
}

TEST_F(FaturalarTest, OpeningTheFolderSaysSoWhenNoFileManagerIsThere) {
  QString opened;
  FaturalarDeps deps;
  // Returning false plays a system on which no program can open the folder.
  deps.open_folder = [&](const QString& f) {
    opened = f;
    return false;
  };
  auto d = open(deps);
  d->_open_folder();
  EXPECT_EQ(opened.toStdString(), (folders.app_folder / "faturalar").string());
  // No invoice has been written in this test, so the action itself must have created the folder
  // before trying to open it.
  EXPECT_TRUE(fs::is_directory(folders.app_folder / "faturalar"));
  auto m = prompter.messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].title, "Klasör");
  EXPECT_TRUE(m[0].text.contains("dosya yöneticisi bulunamadı"));
}

TEST_F(FaturalarTest, ScreenshotsAt1366x768) {
  for (int i = 0; i < 3; ++i) {
    // Varied for the picture: the second invoice belongs to another customer, the third is closed.
    // The clock moves after each write, so the three have different times.
    write({bekleme(710 + i, i == 1 ? "C002" : "C001", {elma(1 + i), armut(2)})}, i == 2);
    at(26, 15, i, 0);
  }
  archive::TrailStore store(folders);
  // One trail is marked undone, so the screenshot shows both states.
  store.mark_undone(store.list_trails()[1].path);
  QWidget host;
  const Theme look = apply_theme(&host, Extent{1366, 768});
  FaturalarDeps deps;
  deps.folders = folders;
  // Built directly and not with open(), which would use the fixture's plain theme instead of the
  // one for the small screen.
  FaturalarDialog d(look, prompter, nullptr, cfg, dbf, {}, deps);
  d.show();
  QApplication::processEvents();
  EXPECT_LE(d.width(), 1366);
  EXPECT_LE(d.height(), 768);
  EXPECT_TRUE(d.grab().save(QStringLiteral(QORVEL_TEST_BINARY_DIR "/faturalar_dialog.png")));

  // A long product name in one row and none in the other, to show how the preview handles both.
  invoice::StokhrMismatch m{1, "GR0001", 2, 3, "A-100", "Elma Amasya Starking 1. sınıf kasa", 10, 1, 1, 1};
  invoice::StokhrMismatch n{4, "GR0002", 5, 6, "C-300", "", 2.5, 1, 1, 0};
  StokhrPreviewDialog preview(look, nullptr, "GR", {m, n});
  preview.show();
  QApplication::processEvents();
  EXPECT_TRUE(preview.grab().save(QStringLiteral(QORVEL_TEST_BINARY_DIR "/stokhr_preview.png")));
}

TEST(FaturalarMenu, ArsivAktarimlarOpensTheWindow) {
  test::qt_app();
  test::TempSettings settings;
  ScriptedPrompter prompter;
  QorvelApp app(test::quiet_app_deps(settings, prompter, Extent{1600, 1000}));
  ASSERT_TRUE(app.commands().has(CommandId::open_faturalar));
  QString title;
  // The command opens a modal window and returns only once it is closed, so reading the title and
  // closing are queued first. The cast also checks the window's type: with another type the title
  // stays empty and the comparison fails.
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<FaturalarDialog*>(QApplication::activeModalWidget())) {
      title = d->windowTitle();
      d->reject();
    }
  });
  app.commands().run(CommandId::open_faturalar);
  EXPECT_EQ(title, "ERP aktarımları");
}

}  // namespace
}  // namespace qorvel::ui

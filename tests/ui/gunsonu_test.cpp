// The end-of-day window on a real embedded store: sales transferred by the
// program's own run, one deleted by hand and one on a second invoice written
// by another program; only the boxes and pickers are answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include "db/erp_factory.h"
#include "qt_app.h"
#include "report/gunsonu.h"
#include "transfer_fixture.h"
#include "ui/dialogs/gunsonu/gunsonu_dialog.h"
#include "ui/dialogs/gunsonu/gunsonu_rows.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/theme/theme.h"
#include "util/files.h"

namespace qorvel::ui {
namespace {

using invoice::testing::armut;
using invoice::testing::bekleme;
using invoice::testing::elma;
using invoice::testing::kiraz;
using transfer::testing::TransferStore;

// SetUp leaves one record in each state the window must tell apart: record 1 ends up on two
// invoices, record 2 on one, and record 3 is deleted. The tests reach outside only through deps(),
// whose lambdas write into the fixture's own members, so a dialog must not outlive the fixture.
class GunSonuWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget, and both tests build a QWidget as
    // soon as SetUp returns.
    test::qt_app();
    auto client = store.pending();
    for (const auto& r : {bekleme(1, "C001", {elma()}), bekleme(2, "C001", {armut()}), bekleme(3, "C001", {kiraz()})})
      store.add(r);
    // The rows are read back from the store and dereferenced unchecked, so the records have to be
    // added first.
    std::vector<db::BeklemeRow> rows{*client->get_bekleme(1), *client->get_bekleme(2)};
    transfer::TransferRun run(store.env(*client, false, &diag));
    // This cash box name comes back in the message the first test expects for record 2.
    run.batch(rows, {}, std::optional<std::string>("MERKEZ KASA"), true);
    run.delete_records({*client->get_bekleme(3)});
    auto con = store.erp.connect();
    // EKBILGI_1 on the line below holds '1', the number of a record already transferred, and
    // BLFTKODU ties that line to header 5001. Together they make record 1 count as being on two
    // invoices. CURRENT_TIMESTAMP dates the invoice at the moment of the run.
    con->execute("INSERT INTO FATURA (BLKODU, FATURA_NO, CARIKODU, TARIHI, TOPLAM_GENEL_KPB, IPTAL, SILINDI) "
                 "VALUES (5001, 'ELLE0001', 'C001', CURRENT_TIMESTAMP, 60, 0, 0)");
    con->execute("INSERT INTO FATURAHR (BLKODU, BLFTKODU, STOKKODU, KDV_ORANI, KPB_KDVLI_TUTAR, EKBILGI_1) "
                 "VALUES (5001, 5001, 'A-100', 20, 60, '1')");
    // The report reads through a connection of its own, which would not see these rows while they
    // are uncommitted.
    con->commit();
    con->close();
  }

  GunSonuDeps deps() {
    GunSonuDeps d;
    // Fresh clients are opened for each build. The report receives raw pointers, valid because
    // both clients live until the return expression has been evaluated.
    d.build = [this](const report::GunSonuQuery& q) {
      auto client = store.pending();
      const config::AppConfig cfg = transfer::testing::store_config(store.files.db);
      auto erp = db::make_firebird_erp_client(cfg.firebird, cfg);
      return report::build_gunsonu({client.get(), erp.get(), store.folders}, q);
    };
    d.branches = [] { return std::vector<std::string>{"TRG", "IZM"}; };
    d.open_file = [this](const QString& path) {
      opened.push_back(path);
      return true;
    };
    // Counts the call and reports success in one expression: the first call makes printed 1, and 1
    // > 0 is true.
    d.print = [this](QWidget*, const report::GunSonu&) { return ++printed > 0; };
    return d;
  }

  // Searches only the rows the current filter leaves in the table, so the filter must be set
  // before the call. Gives -1 when the number is not listed.
  int row_of(const GunSonuDialog& d, const QString& blkodu) {
    for (int i = 0; i < d.table()->topLevelItemCount(); ++i)
      if (d.table()->topLevelItem(i)->text(1) == blkodu) return i;
    return -1;
  }

  TransferStore store;
  // Collects the transfer run's diagnostics; the first test prints them if the window shows no
  // report.
  std::ostringstream diag;
  ScriptedPrompter prompter;
  std::vector<QString> opened;
  int printed = 0;
};

TEST_F(GunSonuWindowTest, ShowsTheDayWithAttentionFirstAndOpensWhatARowStandsFor) {
  QWidget host;
  const Theme look = apply_theme(&host, Extent{1366, 768});
  GunSonuDialog d(look, prompter, nullptr, deps());
  d.show();
  QApplication::processEvents();
  EXPECT_LE(d.width(), 1366);
  EXPECT_LE(d.height(), 768);
  EXPECT_TRUE(d.grab().save(QStringLiteral(QORVEL_TEST_BINARY_DIR "/gunsonu_dialog.png")));
  d.resize(1366, 768);  // as a clerk maximises it
  QApplication::processEvents();
  EXPECT_TRUE(d.grab().save(QStringLiteral(QORVEL_TEST_BINARY_DIR "/gunsonu_dialog_1366x768.png")));
  // The row checks below read items by index, so the test stops here if nothing was loaded.
  ASSERT_TRUE(d.shown()) << diag.str();
  // One row for each of the three records; the foreign invoice 5001 gets no row of its own but
  // changes the state of record 1.
  ASSERT_EQ(d.table()->topLevelItemCount(), 3);
  // Times as a Turkish reader writes them; the whole of a long note on hover.
  for (int i = 0; i < 3; ++i) {
    const QTreeWidgetItem* item = d.table()->topLevelItem(i);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"))
                    .match(item->text(kGsTarih))
                    .hasMatch())
        << item->text(kGsTarih).toStdString();
    EXPECT_EQ(item->toolTip(kGsAciklama), item->text(kGsAciklama));
    // A digit, T, digit sequence would be a raw timestamp such as 2026-12-15T10:30 left in the
    // note.
    EXPECT_FALSE(item->text(kGsAciklama).contains(QRegularExpression(QStringLiteral("\\dT\\d"))))
        << item->text(kGsAciklama).toStdString();
  }
  EXPECT_EQ(d.table()->horizontalScrollBar()->maximum(), 0) << "columns wider than the window";
  EXPECT_TRUE(d.table()->topLevelItem(0)->text(0).startsWith("iki faturada")) << d.table()->topLevelItem(0)->text(0).toStdString();
  EXPECT_EQ(d.table()->topLevelItem(0)->text(1), "1");
  EXPECT_EQ(d.figures().back()->text(), "1");
  // The two branches from deps() plus one further entry.
  EXPECT_EQ(d.branch_box()->count(), 3);

  d.filter_box()->setCurrentIndex(1);  // attention only
  EXPECT_EQ(d.table()->topLevelItemCount(), 1);
  d.filter_box()->setCurrentText("elle silindi");
  ASSERT_EQ(d.table()->topLevelItemCount(), 1);
  // Row 0 is now the deleted record, because the index counts filtered rows.
  d._open_row(0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].endsWith(".xml")) << opened[0].toStdString();
  EXPECT_TRUE(opened[0].contains("silinenler"));

  // Back to the full list first: under the "elle silindi" filter row_of would give -1 for record
  // 2.
  d.filter_box()->setCurrentIndex(0);
  d._open_row(row_of(d, "2"));
  ASSERT_FALSE(prompter.messages().empty());
  EXPECT_TRUE(prompter.messages().back().text.contains("kapalı — MERKEZ KASA")) << prompter.messages().back().text.toStdString();

  const auto dir = store.erp.appdata.path();
  // The answers stand in the order of the two calls below, CSV first and then PDF.
  prompter.path_answers = {QString::fromStdString((dir / "gun.csv").string()),
                           QString::fromStdString((dir / "gun.pdf").string())};
  d._export_csv();
  d._save_pdf();
  const auto csv = util::read_file(dir / "gun.csv");
  ASSERT_TRUE(csv);
  // rfind with position 0 tests for a prefix. The literal is split after the byte order mark
  // because the B of BLKODU is a hex digit and would otherwise be read as part of \xBF.
  EXPECT_EQ(csv->rfind("\xEF\xBB\xBF" "BLKODU;Durum;", 0), 0u);
  // The leading line break pins the match to the start of a record, so a number merely ending in 1
  // cannot satisfy it.
  EXPECT_NE(csv->find("\r\n1;iki faturada;evet;"), std::string::npos) << *csv;
  const auto pdf = util::read_file(dir / "gun.pdf", 50u << 20);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->rfind("%PDF", 0), 0u);
  d._print();
  EXPECT_EQ(printed, 1);
}

TEST_F(GunSonuWindowTest, ABadRangeIsRefusedWithAMessage) {
  QWidget host;
  const Theme look = apply_theme(&host, Extent{1366, 768});
  GunSonuDialog d(look, prompter, nullptr, deps());
  d.to_edit()->setDate(d.from_edit()->date().addDays(-1));
  // Drops whatever was recorded while the dialog was being built, so the count of one below
  // belongs to _run alone.
  prompter.clear();
  d._run();
  ASSERT_EQ(prompter.messages().size(), 1u);
  EXPECT_EQ(prompter.messages()[0].text, "Bitiş tarihi başlangıçtan önce olamaz.");
}

}  // namespace
}  // namespace qorvel::ui

// Transfers from the main window end to end on a fresh sample store: the
// program's own pending-list client, invoice service and read-back, with
// only the preview and the stock warning answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <QTreeWidget>
#include <memory>
#include <sstream>

#include "archive/silinenler.h"
#include "archive/transfer_log.h"
#include "db/firebird.h"
#include "qt_app.h"
#include "sample_store.h"
#include "ui/main/app.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/dialogs/silinenler/silinenler_dialog.h"
#include "ui/dialogs/silinenler/silinenler_opener.h"
#include "ui/main/detail_pane.h"
#include "ui/main/main_toolbar.h"
#include "ui/transfer/erp_choice.h"
#include "ui/transfer/transfer_controller.h"
#include "modal_driver.h"
#include <QMenu>
#include <QPlainTextEdit>
#include <QLabel>
#include "db/bekleme.h"
#include "config/db_settings.h"

namespace qorvel::ui {
namespace {

using test::TempSettings;
using test::wait_until;

// Each test gets a store, settings world and prompter of its own, since transfers and deletions
// change the data. The app is a local of the test body and refers to these members through its
// deps and callbacks; it is gone before they are destroyed.
class SampleTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qt_app();
    // A fatal failure in SetUp keeps the test body from running, so no test works on a store that
    // could not be made.
    ASSERT_TRUE(store.ok());
    settings.write_settings(store.settings_json());
    // The same folders are handed to the controller and read by the tests, so the archive and the
    // log they open are the ones the transfer wrote.
    folders.app_folder = settings.env.app_data / "Qorvel";
    folders.exe_folder = settings.env.executable_dir;
  }

  std::unique_ptr<QorvelApp> open_app() {
    auto app = std::make_unique<QorvelApp>(test::quiet_app_deps(settings, prompter, Extent{1600, 1000}));
    TransferDeps t;
    t.folders = folders;
    t.diagnostics = &diag;
    t.run_delay_ms = 0;
    // Stands in for the preview window: counts the drafts offered and returns `answer` as it is at
    // that moment, so a test can change the answer between two transfers of one app.
    t.preview = [this](QWidget*, const std::vector<InvoiceDraft>& d, const PreviewOptions&,
                       const std::function<void(KasaSink)>&) {
      drafts += d.size();
      return answer;
    };
    t.confirm_stock = [](const std::vector<parser::BeklemeProduct>&, const std::vector<db::BeklemeRow>&) {
      return true;
    };
    t.show_verify = [this](QWidget*, const std::vector<invoice::TransferVerifyResult>&) {
      ++verify_windows;
    };
    new TransferController(*app, t);
    return app;
  }

  // Finds rows by the key shown in column 1 and replaces the earlier selection. A key that is not
  // listed is passed over without an error here.
  static void select(QorvelApp& app, std::initializer_list<int64_t> keys) {
    app.tree()->clearSelection();
    for (int i = 0; i < app.tree()->topLevelItemCount(); ++i) {
      auto* item = app.tree()->topLevelItem(i);
      const int64_t k = item->text(1).toLongLong();
      if (std::find(keys.begin(), keys.end(), k) != keys.end()) item->setSelected(true);
    }
  }

  // A command's end is recognised by its message: the count is taken before the start, and events
  // are processed until it grows or ten seconds pass. Callers can then read the result from
  // messages().back().
  void run(QorvelApp& app, CommandId id) {
    const size_t before = prompter.messages().size();
    app.commands().run(id);
    ASSERT_TRUE(wait_until([&] { return prompter.messages().size() > before; }, 10000));
  }

  std::unique_ptr<db::Connection> connect() const {
    db::FbConnectParams p;
    p.database = store.file().string();
    p.password = "masterkey";
    return db::open_firebird(p);
  }

  // Built from the settings file of this test's world, so full records are read through the
  // configured source and not through SQL written here.
  std::unique_ptr<db::BeklemeClient> pending_client() const {
    const auto [cfg, dbf] = config::load_app_config(settings.env);
    return db::create_bekleme_client(cfg, dbf);
  }

  // Opens a new connection for each count, so it sees only what the program has committed.
  int64_t count(const std::string& table, const std::string& where = {}) const {
    const auto rs = connect()->execute("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
    return rs.rows.at(0).at(0).as_int();
  }

  test::SampleStore store;
  TempSettings settings;
  ScriptedPrompter prompter;
  archive::RecordFolders folders;
  std::ostringstream diag;
  // By default a closed transfer, with the money collected into this kasa. The second flag set to
  // false makes it an open one.
  InvoicePreviewResult answer{true, true, "MERKEZ KASA"};
  size_t drafts = 0;
  int verify_windows = 0;
};

// Run once with the early read switched off and once with it on, counting how often the controller
// asks for an ERP client.
TEST_F(SampleTransferTest, TheProgramReadsItsNumberTemplatesOnceInTheBackgroundAtStart) {
  for (bool warm : {false, true}) {
    // Atomic because the client is created in the background while this thread looks at the
    // counter.
    std::atomic<int> clients{0};
    auto app = std::make_unique<QorvelApp>(test::quiet_app_deps(settings, prompter, Extent{1600, 1000}));
    TransferDeps t;
    t.folders = folders;
    t.warm_numbers = warm;
    t.erp_client = [&clients](const config::AppConfig& cfg, const config::DbSettingsFile& dbf) {
      ++clients;
      return erp_client_or_raise(cfg, dbf);
    };
    new TransferController(*app, t);
    // With the read switched off nothing should happen, so the 200 ms are expected to run out;
    // they give an unwanted read time to show itself.
    wait_until([&] { return clients > 0; }, warm ? 5000 : 200);
    app.reset();  // waits for the background read
    EXPECT_EQ(clients.load(), warm ? 1 : 0) << warm;
  }
}

TEST_F(SampleTransferTest, ClosedAndOpenTransfersWriteInvoicesAndRetireTheRecords) {
  // The sample store's own rows are counted first, so the checks below compare differences and do
  // not depend on what it already holds.
  const int64_t faturas = count("FATURA");
  const int64_t kasa_rows = count("KASAHR");
  auto app = open_app();
  app->show();
  QApplication::processEvents();
  // 1003 belongs to the second branch: its own number series.
  select(*app, {1002, 1003});
  run(*app, CommandId::create_invoice);

  const auto box = prompter.messages().back();
  EXPECT_EQ(box.kind, MessageKind::info);
  EXPECT_TRUE(box.text.startsWith("ERP aktarım: 2/2 başarılı.\nBeklemeden silinen: 2/2\n\nWolvox kontrolü:\n"))
      << box.text.toStdString();
  // The settings hold GR0042 and MN0007, and each branch goes on from its own: GR0043 for one
  // record and MN0008 for the other.
  EXPECT_NE(box.text.indexOf("• GR0043: Wolvox kaydı tutarlı"), -1) << box.text.toStdString();
  EXPECT_NE(box.text.indexOf("• MN0008: Wolvox kaydı tutarlı"), -1) << box.text.toStdString();
  // Consistent results are reported in the message alone, without opening the verify window.
  EXPECT_EQ(verify_windows, 0);
  EXPECT_EQ(drafts, 2u);
  EXPECT_EQ(count("FATURA"), faturas + 2);
  EXPECT_EQ(count("KASAHR"), kasa_rows + 2);
  EXPECT_EQ(count("BEKLEME_LISTESI", "BLKODU IN (1002, 1003)"), 0);
  // Transferred records leave the pending list but are kept in the archive of deleted ones.
  EXPECT_EQ(archive::DeletedArchive(folders).list_records().size(), 2u);
  const auto entries = archive::TransferLog(folders).list_logs();
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& e : entries) EXPECT_EQ(e.status, "ok") << e.bekleme_blkodu;

  // Open: the customer is debited, nothing is collected.
  answer = {true, false, ""};
  select(*app, {1046});
  run(*app, CommandId::create_invoice);
  EXPECT_TRUE(prompter.messages().back().text.startsWith("ERP aktarım: 1/1 başarılı.\n"))
      << prompter.messages().back().text.toStdString();
  EXPECT_EQ(count("CARIHR", "EVRAK_NO = 'GR0044'"), 1);  // the debit only
  EXPECT_EQ(count("FATURA"), faturas + 3);
  // Still the two cash rows of the closed transfers: the open one added an invoice but no cash
  // row.
  EXPECT_EQ(count("KASAHR"), kasa_rows + 2);
  EXPECT_EQ(count("BEKLEME_LISTESI", "BLKODU = 1046"), 0);
}

TEST_F(SampleTransferTest, DeletedRecordsComeBackByteForByteAndTransferLikeAnyOther) {
  {  // 1005 made awkward: a product list over 2 MB, CR LF, 0x02, Turkish text, nulls, fractions of a second
    auto con = connect();
    // The padding goes after the record's real product list. In "\x02 satırı" the space ends the
    // hex escape; a hex digit right after \x02 would be read as part of it.
    std::string dataset = con->execute("SELECT DATASET FROM BEKLEME_LISTESI WHERE BLKODU = 1005")
                              .rows.at(0).at(0).as_text();
    while (dataset.size() < 2 * 1024 * 1024) dataset += "\r\nAçıklama ğüşöç İı\x02 satırı";
    con->execute("UPDATE BEKLEME_LISTESI SET DATASET = ?, FIS_NOTU = ?, KDV_DURUMU = NULL, BLCRKODU = NULL, "
                 "KAYIT_TARIHI = '2026-12-15 10:11:12.3456', TERMINAL = 'K1', ARA_TOPLAM = 1234.56 "
                 "WHERE BLKODU = 1005",
                 {db::Value(dataset), db::Value(std::string("Not: çğış\r\nİkinci\x02satır"))});
    // Other connections cannot see the update until it is committed, and the snapshots below are
    // read through another one.
    con->commit();
  }
  // Both records are kept as read before deletion. 1004 is left unaltered beside the awkward 1005,
  // so an ordinary record is compared too.
  const auto before = pending_client()->get_bekleme_full(1005);
  const auto plain_before = pending_client()->get_bekleme_full(1004);
  ASSERT_TRUE(before && plain_before);

  auto app = open_app();
  install_silinenler(*app);
  app->show();
  QApplication::processEvents();
  select(*app, {1004, 1005});
  // Deleting asks for confirmation, so the answer has to be in place before the command runs.
  // Restoring asks again and gets its own answer in the step below.
  prompter.yes_no_answers = {true};
  run(*app, CommandId::delete_selected);
  // Both rows must really be gone, otherwise the comparison after the restore would prove nothing.
  ASSERT_EQ(count("BEKLEME_LISTESI", "BLKODU IN (1004, 1005)"), 0);

  QAction* entry = dropdown_menu(app->toolbar().arsiv)->actions().at(0);
  EXPECT_EQ(entry->text(), "Silinenler");
  ASSERT_TRUE(entry->isEnabled());
  test::ModalDriver drive;
  // Queued before trigger(), which opens the window and returns only after the step has closed it
  // with accept().
  drive.then([this](QWidget* top) {
    auto* w = qobject_cast<SilinenlerDialog*>(top);
    ASSERT_NE(w, nullptr);
    w->records()->selectAll();
    prompter.yes_no_answers = {true};
    w->_restore_selected();
    w->accept();
  });
  entry->trigger();
  EXPECT_TRUE(drive.done());
  EXPECT_EQ(prompter.messages().back().text, "Geri yüklendi: 2");
  // Compares whole records, so the long list, the control bytes, the nulls and the fraction of a
  // second all have to come back.
  EXPECT_EQ(pending_client()->get_bekleme_full(1005), before);
  EXPECT_EQ(pending_client()->get_bekleme_full(1004), plain_before);
  EXPECT_TRUE(archive::DeletedArchive(folders).list_records().empty());

  // Listed again (the window reloaded the list), shown in the detail pane, and invoiced.
  select(*app, {1004});
  ASSERT_EQ(app->_selected_rows().size(), 1u);
  // Lets the detail pane catch up with the new selection before its contents are checked.
  QApplication::processEvents();
  EXPECT_NE(app->detail().chip_cari->text(), "—");
  EXPECT_GT(app->detail().product_tree->topLevelItemCount(), 0);
  const int64_t faturas = count("FATURA");
  run(*app, CommandId::create_invoice);
  EXPECT_TRUE(prompter.messages().back().text.startsWith("ERP aktarım: 1/1 başarılı.\n"))
      << prompter.messages().back().text.toStdString();
  EXPECT_EQ(count("FATURA"), faturas + 1);
  EXPECT_EQ(count("BEKLEME_LISTESI", "BLKODU = 1004"), 0);
}

}  // namespace
}  // namespace qorvel::ui

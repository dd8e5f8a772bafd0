/*
 * Builds the result, progress and log windows from hand-made data and reads their tree widgets
 * back to check the text a user would see. Each test calls test::qt_app() first, because Qt needs
 * an application object before it can create a widget. Log records pass through
 * archive::TransferLog on a temporary settings folder, and the window under test is given that
 * same log.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "qt_app.h"
#include "ui/transfer/progress_dialog.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/dialogs/transfer_log_dialog.h"
#include "ui/theme/theme.h"
#include "ui/transfer/verify_result_dialog.h"

namespace qorvel::ui {
namespace {

invoice::TransferVerifyResult result(int64_t key, std::string no, int fails, std::string error = {}) {
  invoice::TransferVerifyResult r;
  r.blftkodu = key;
  r.fatura_no = std::move(no);
  r.error = std::move(error);
  r.checks.push_back({true, "Başlık", "GR1", "GR1", ""});
  for (int i = 0; i < fails; ++i) r.checks.push_back({false, "Satır " + std::to_string(i), "2", "1", ""});
  // Worked out last, from r.error, because the error parameter has been moved from by now.
  r.ok = fails == 0 && r.error.empty();
  return r;
}

TEST(VerifyResultWindow, MismatchesAreCountedAndTheFirstInvoiceIsShown) {
  test::qt_app();
  Theme theme;
  std::vector<invoice::TransferVerifyResult> results{result(7, "", 0, "okunamadı"),
                                                     result(8, "GR2", 2), result(9, "GR3", 0)};
  // An invoice that could not be read has an error and no checks, so the header check the helper
  // added is dropped.
  results[0].checks.clear();
  // Both kinds of trouble count: the read error of 7 and the two failed lines of 8.
  EXPECT_EQ(verify_subtitle(results), "2/3 faturada uyumsuzluk");
  EXPECT_EQ(verify_subtitle({result(9, "GR3", 0)}), "1 fatura Wolvox kaydıyla tutarlı");
  VerifyResultDialog dlg(theme, nullptr, results);
  dlg.show();
  // Without an invoice number the row shows the key instead.
  EXPECT_EQ(dlg.invoices()->topLevelItem(0)->text(0), "7");
  EXPECT_EQ(dlg.invoices()->topLevelItem(1)->text(1), "2 uyumsuz");
  EXPECT_EQ(dlg.invoices()->topLevelItem(2)->text(1), "Tutarlı");
  // The first row is already selected; it has no checks, so one row carrying the error stands in
  // for them.
  ASSERT_EQ(dlg.checks()->topLevelItemCount(), 1);
  EXPECT_EQ(dlg.checks()->topLevelItem(0)->text(0), "Hata");
  EXPECT_EQ(dlg.checks()->topLevelItem(0)->text(2), "okunamadı");
  dlg.invoices()->setCurrentItem(dlg.invoices()->topLevelItem(1));
  // The passing header check plus two failed lines.
  EXPECT_EQ(dlg.checks()->topLevelItemCount(), 3);
  // The condition never holds, so the wait runs to its limit before the picture is taken.
  test::wait_until([] { return false; }, 50);
  dlg.grab().save(QString::fromUtf8(QORVEL_TEST_BINARY_DIR) + "/verify_results.png");

  ProgressDialog progress(theme, nullptr, "Toplu ERP aktarım", 3);
  progress.update(1, "Aktarılıyor: BLKODU 4…");
  progress.grab().save(QString::fromUtf8(QORVEL_TEST_BINARY_DIR) + "/progress.png");
  progress.close_run();
}

}  // namespace
}  // namespace qorvel::ui

namespace qorvel::ui {
namespace {

TEST(TransferLogWindow, EmptyFolderShowsAllAndDetailNamesTheFirstSelected) {
  test::qt_app();
  test::TempSettings tmp;
  archive::RecordFolders folders{tmp.env.app_data / "Qorvel", tmp.env.executable_dir};
  Theme theme;
  ScriptedPrompter prompter;
  {
    TransferLogDialog dlg(theme, prompter, nullptr, archive::TransferLog(folders));
    ASSERT_EQ(dlg.months()->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.months()->currentItem()->text(0), "Tümü");
    EXPECT_EQ(dlg.entries()->topLevelItemCount(), 0);
    // Nothing can be selected in an empty list, so the request must end in one message.
    dlg._show_detail();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].text, "Detayı görülecek kayıt seçin.");
  }
  // A fixed time puts the saved record under 2026-05 whatever the day of the run.
  util::FixedClock clock{util::LocalTime{2026, 5, 26, 14, 35, 20}};
  archive::TransferLog log(folders, clock);
  log.save_transfer_log({"failed", 9, "C001", "Ünvan", 1240.5, "Stok\nkartı yok", "", 0, {}});
  TransferLogDialog dlg(theme, prompter, nullptr, log);
  ASSERT_EQ(dlg.months()->topLevelItemCount(), 2);
  EXPECT_EQ(dlg.months()->currentItem()->text(0), "2026-05");
  ASSERT_EQ(dlg.entries()->topLevelItemCount(), 1);
  EXPECT_EQ(dlg.entries()->topLevelItem(0)->text(0), "HATA");
  EXPECT_EQ(dlg.entries()->topLevelItem(0)->text(4), "1.240,50");
  // The line break in the stored message is shown as a space.
  EXPECT_EQ(dlg.entries()->topLevelItem(0)->text(6), "Stok kartı yok");
  // The fields left unset show how blanks read: empty text, 0,00 for the total and a dash for the
  // message.
  archive::TransferLogEntry e;
  e.status = "ok";
  e.bekleme_blkodu = 4;
  e.fatura_no = "GR1";
  EXPECT_EQ(transfer_log_detail(e),
            "Durum: OK\nZaman: \nBLKODU: 4\nCari: \nÜnvan: \nToplam: 0,00\nFatura no: GR1\n\nMesaj:\n—");
}

}  // namespace
}  // namespace qorvel::ui

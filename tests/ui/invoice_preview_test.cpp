#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <filesystem>

#include "qt_app.h"
#include "ui/transfer/invoice_preview_dialog.h"
#include "ui/transfer/preview_page.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/theme/theme.h"

namespace qorvel::ui {
namespace {

InvoiceDraft draft(int64_t blkodu, const std::string& dataset) {
  InvoiceDraft d;
  d.row.blkodu = blkodu;
  d.row.carikodu = "AK01";
  d.row.dataset = dataset;
  d.products = parser::parse_dataset(dataset);
  d.full_transfer = true;
  return d;
}

const char* kLines =
    "<[ProductList]>[RecNo1]^BSTOKKODU=S1^BSTOK_ADI=Çay^BMIKTARI=3,0000000001^BKDV_ORANI=20"
    "^BKPB_KDV_DAHILFY=2500000,456[RecNo2]^BSTOKKODU=S2^BMIKTARI=0,3333^BKDV_ORANI=10</[ProductList]>";

TEST(PreviewPage, DraftsWithoutProductsAreLeftOutAndPagesNumbered) {
  std::vector<InvoiceDraft> drafts{draft(1, kLines), draft(2, ""), draft(3, kLines)};
  const auto shown = previewable_drafts(drafts);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(preview_title(shown.size()), "Fatura taslağı (2)");
  PreviewOptions opts;
  const PreviewPage page = preview_page(shown[0], 0, 2, opts, "15.12.2026");
  EXPECT_EQ(page.heading, "Fatura 1/2  ·  Taslak · evrak GR… (numara aktarımda alınır)");
  ASSERT_EQ(page.lines.size(), 2u);
  EXPECT_EQ(page.lines[0].cells[3], "3");
  EXPECT_EQ(page.lines[1].cells[3], "0.333");
  EXPECT_EQ(page.lines[0].cells[5], "2.500.000,46");
  EXPECT_EQ(page.transfer_note, "Bu taslak aktarılınca bekleme kaydı arşivlenip silinir.");
  EXPECT_EQ(page.totals.back().first, "Genel toplam");

  std::vector<InvoiceDraft> empty{draft(1, ""), draft(2, "")};
  EXPECT_EQ(previewable_drafts(empty).size(), 2u);
  EXPECT_EQ(preview_page(empty[0], 0, 2, opts, "").stock_note,
            "Satır = KDV dahil tutar  ·  Alt = Wolvox TOPLAM_ALT (KDV hariç).  "
            "STOKHR satırları fatura miktarıyla yazılacak.");
}

TEST(PreviewDialog, CashBoxChoiceModesAndConfirm) {
  test::qt_app();
  Theme theme;
  ScriptedPrompter prompter;
  PreviewOptions opts;
  opts.default_kasa = "Merkez";
  InvoicePreviewDialog dlg(theme, prompter, nullptr, {draft(1, kLines), draft(2, kLines)}, opts);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Fatura taslağı (2)");
  ASSERT_EQ(dlg.kasa_box()->count(), 1);
  EXPECT_FALSE(dlg.kasa_box()->isEditable());
  dlg.previous();
  EXPECT_EQ(dlg.current(), 1);  // wraps around

  dlg.set_kasalar({"MERKEZ KASA", "ŞUBE KASA"}, std::string("Merkez"));
  EXPECT_EQ(dlg.kasa_box()->count(), 3);
  EXPECT_EQ(dlg.kasa_box()->currentText(), "Merkez");
  dlg.set_kasalar({"MERKEZ KASA", "ŞUBE KASA"}, std::string("MERKEZ KASA"));
  EXPECT_EQ(dlg.kasa_box()->count(), 2);
  EXPECT_EQ(dlg.kasa_box()->currentText(), "MERKEZ KASA");

  dlg.set_kapali(false);
  EXPECT_FALSE(dlg.kasa_box()->isEnabled());
  dlg.set_kapali(true);
  EXPECT_TRUE(dlg.kasa_box()->isEnabled());
  test::wait_until([] { return false; }, 50);
  dlg.grab().save(QString::fromUtf8(QORVEL_TEST_BINARY_DIR) + "/preview_dialog.png");

  ASSERT_TRUE(dlg.confirm());
  EXPECT_TRUE(dlg.result().confirmed);
  EXPECT_TRUE(dlg.result().kapali);
  EXPECT_EQ(dlg.result().kasa_adi, "MERKEZ KASA");
}

TEST(PreviewDialog, ClosedTransferNeedsACashBoxOpenDoesNot) {
  test::qt_app();
  Theme theme;
  ScriptedPrompter prompter;
  InvoicePreviewDialog dlg(theme, prompter, nullptr, {draft(1, kLines)}, PreviewOptions{});
  ASSERT_EQ(dlg.kasa_box()->count(), 0);
  EXPECT_TRUE(dlg.kasa_box()->isEditable());  // free text: a cash box can be typed
  EXPECT_FALSE(dlg.confirm());
  ASSERT_EQ(prompter.messages().size(), 1u);
  EXPECT_EQ(prompter.messages()[0].title, "Kasa");
  dlg.set_kapali(false);
  ASSERT_TRUE(dlg.confirm());
  EXPECT_FALSE(dlg.result().kapali);
}

TEST(PreviewDialog, OpensOnTopBrieflyModalWithFocusAndNarrowsWhenCompact) {
  test::qt_app();
  ScriptedPrompter prompter;
  struct Case {
    double scale;
    QSize minimum;
    int label_chars, value_chars;
  };
  const Case cases[] = {{1.0, {780, 520}, 22, 14}, {0.8, {640, 480}, 18, 12}};
  for (size_t i = 0; i < 2; ++i) {
    Theme theme(cases[i].scale, Extent{1920, 1080});
    InvoicePreviewDialog dlg(theme, prompter, nullptr, {draft(1, kLines), draft(2, kLines)},
                             PreviewOptions{});
    EXPECT_EQ(dlg.minimumSize(), cases[i].minimum) << cases[i].scale;
    EXPECT_EQ(dlg.size(), QSize(980, 700));
    auto* totals = dlg.findChild<QFrame*>(QStringLiteral("preview_totals"));
    ASSERT_NE(totals, nullptr);
    const int digit = QFontMetrics(theme.ft(Type::body_bold)).horizontalAdvance(QLatin1Char('0'));
    const auto labels = totals->findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 2);
    EXPECT_EQ(labels[0]->minimumWidth(), digit * cases[i].label_chars);
    EXPECT_EQ(labels[1]->minimumWidth(), digit * cases[i].value_chars);

    dlg.show();
    ASSERT_TRUE(test::wait_until([&] { return dlg.isActiveWindow(); }, 2000));
    EXPECT_TRUE(dlg.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(test::wait_until(
        [&] { return !(dlg.windowHandle()->flags() & Qt::WindowStaysOnTopHint); }, 3000));
    EXPECT_TRUE(dlg.isModal());
    auto* focus = qobject_cast<QPushButton*>(dlg.focusWidget());
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->text(), "Aktar");
    // The arrow keys page from where the focus starts.
    QTest::keyClick(focus, Qt::Key_Right);
    EXPECT_EQ(dlg.current(), 1);
    QTest::keyClick(focus, Qt::Key_Right);
    EXPECT_EQ(dlg.current(), 0);  // wraps around
  }
}

}  // namespace
}  // namespace qorvel::ui

/*
 * Checks the invoice draft preview on two levels: the functions that turn drafts into display
 * text, and the dialog that pages through them. Drafts come from draft(), which parses a small
 * dataset string, so expected amounts can be worked out from the constants. preview_page and
 * preview_overview are called directly and compared as strings. The dialog tests start the Qt
 * application first, then drive the window through its methods, signals and key presses, with a
 * scripted prompter recording the messages. Focus and window flags are checked only after the
 * dialog has been shown and become active.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QApplication>
#include <QTreeWidget>
#include <QTest>
#include <QWindow>
#include <filesystem>

#include "qt_app.h"
#include "ui/transfer/invoice_preview_dialog.h"
#include "invoice/preflight.h"
#include "ui/transfer/preview_overview.h"
#include "ui/transfer/preview_page.h"
#include "util/numbers.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/theme/theme.h"

namespace qorvel::ui {
namespace {

// The products are parsed from the same string that is stored in the row, so an empty dataset
// gives a draft without products. full_transfer is what the note about archiving and deleting the
// pending record is tested with.
InvoiceDraft draft(int64_t blkodu, const std::string& dataset) {
  InvoiceDraft d;
  d.row.blkodu = blkodu;
  d.row.carikodu = "AK01";
  d.row.dataset = dataset;
  d.products = parser::parse_dataset(dataset);
  d.full_transfer = true;
  return d;
}

// The quantities carry more decimals than the page shows, and the second line has neither name nor
// price. The 20 % line stands before the 10 % one, which lets a later test see that the VAT lines
// are sorted.
const char* kLines =
    "<[ProductList]>[RecNo1]^BSTOKKODU=S1^BSTOK_ADI=Çay^BMIKTARI=3,0000000001^BKDV_ORANI=20"
    "^BKPB_KDV_DAHILFY=2500000,456[RecNo2]^BSTOKKODU=S2^BMIKTARI=0,3333^BKDV_ORANI=10</[ProductList]>";

TEST(PreviewPage, DraftsWithoutProductsAreLeftOutAndPagesNumbered) {
  std::vector<InvoiceDraft> drafts{draft(1, kLines), draft(2, ""), draft(3, kLines)};
  const auto shown = previewable_drafts(drafts);
  // Draft 2 has no products and drops out, so the title and the page numbers count two drafts, not
  // three.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(preview_title(shown.size()), "Fatura taslağı (2)");
  PreviewOptions opts;
  const PreviewPage page = preview_page(shown[0], 0, 2, opts, "15.12.2026");
  EXPECT_EQ(page.heading, "Fatura 1/2  ·  Taslak · evrak GR… (numara aktarımda alınır)");
  ASSERT_EQ(page.lines.size(), 2u);
  // Quantities keep at most three decimals and lose trailing zeros: 3,0000000001 becomes 3 and
  // 0,3333 becomes 0.333. The price below is rounded to two decimals, 2500000,456 giving
  // 2.500.000,46.
  EXPECT_EQ(page.lines[0].cells[3], "3");
  EXPECT_EQ(page.lines[1].cells[3], "0.333");
  EXPECT_EQ(page.lines[0].cells[5], "2.500.000,46");
  EXPECT_EQ(page.transfer_note, "Bu taslak aktarılınca bekleme kaydı arşivlenip silinir.");
  EXPECT_EQ(page.totals.back().first, "Genel toplam");

  std::vector<InvoiceDraft> empty{draft(1, ""), draft(2, "")};
  // When no draft has products, all are kept instead of leaving the preview with nothing to show.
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
  // Until set_kasalar delivers the list, the box holds just the default name, and with an entry to
  // choose it does not accept typing.
  ASSERT_EQ(dlg.kasa_box()->count(), 1);
  EXPECT_FALSE(dlg.kasa_box()->isEditable());
  // Two drafts open on the overview, so stepping back from there lands on the last draft, index 1.
  dlg.previous();
  EXPECT_EQ(dlg.current(), 1);  // wraps around

  dlg.set_kasalar({"MERKEZ KASA", "ŞUBE KASA"}, std::string("Merkez"));
  // A preferred name missing from the list is kept as an extra entry: two names plus "Merkez" make
  // three. The next call finds its preferred name in the list and ends with two, so the earlier
  // extra entry does not linger.
  EXPECT_EQ(dlg.kasa_box()->count(), 3);
  EXPECT_EQ(dlg.kasa_box()->currentText(), "Merkez");
  dlg.set_kasalar({"MERKEZ KASA", "ŞUBE KASA"}, std::string("MERKEZ KASA"));
  EXPECT_EQ(dlg.kasa_box()->count(), 2);
  EXPECT_EQ(dlg.kasa_box()->currentText(), "MERKEZ KASA");

  // An open transfer takes no cash box, so the box is disabled until the transfer is closed again.
  dlg.set_kapali(false);
  EXPECT_FALSE(dlg.kasa_box()->isEnabled());
  dlg.set_kapali(true);
  EXPECT_TRUE(dlg.kasa_box()->isEnabled());
  // The condition never becomes true, so this only uses up the wait and lets the window paint
  // before its picture is saved.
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
  // Closed is the initial mode and the box is empty, so confirm() refuses and explains itself in
  // one message. Switching to an open transfer lifts the requirement, and the same dialog then
  // confirms.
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
  // One theme scale with the sizes expected from it. The two character counts are widths of the
  // totals block, measured in digits of its bold font.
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
    // The opening size is the same at both scales on this screen; only the minimum size and the
    // totals columns shrink.
    EXPECT_EQ(dlg.size(), QSize(980, 700));
    dlg.show_draft(0);  // two drafts open on the overview, which has no totals block
    auto* totals = dlg.findChild<QFrame*>(QStringLiteral("preview_totals"));
    ASSERT_NE(totals, nullptr);
    // Measuring a digit in the theme's own font keeps the check independent of the fonts
    // installed. With a digit 9 pixels wide, 22 characters would mean a minimum of 198.
    const int digit = QFontMetrics(theme.ft(Type::body_bold)).horizontalAdvance(QLatin1Char('0'));
    const auto labels = totals->findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 2);
    EXPECT_EQ(labels[0]->minimumWidth(), digit * cases[i].label_chars);
    EXPECT_EQ(labels[1]->minimumWidth(), digit * cases[i].value_chars);
    // Returns to the overview, where the paging check below has to start.
    dlg.show_draft(InvoicePreviewDialog::kOverview);

    dlg.show();
    // The native window behind windowHandle() exists only once the dialog is shown, so the flags
    // cannot be read earlier. The dialog must first be on top and then drop the hint by itself
    // within the second wait.
    ASSERT_TRUE(test::wait_until([&] { return dlg.isActiveWindow(); }, 2000));
    EXPECT_TRUE(dlg.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(test::wait_until(
        [&] { return !(dlg.windowHandle()->flags() & Qt::WindowStaysOnTopHint); }, 3000));
    EXPECT_TRUE(dlg.isModal());
    // The cast gives null if the focus is on something other than a push button, and the key
    // presses below need a real target.
    auto* focus = qobject_cast<QPushButton*>(dlg.focusWidget());
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->text(), "Aktar (2)");
    // The arrow keys page from where the focus starts: overview, 1, 2, overview.
    EXPECT_EQ(dlg.current(), InvoicePreviewDialog::kOverview);
    QTest::keyClick(focus, Qt::Key_Right);
    EXPECT_EQ(dlg.current(), 0);
    QTest::keyClick(focus, Qt::Key_Right);
    EXPECT_EQ(dlg.current(), 1);
    QTest::keyClick(focus, Qt::Key_Right);
    EXPECT_EQ(dlg.current(), InvoicePreviewDialog::kOverview);  // wraps around
  }
}

// Lines at 1 %, 10 % and 20 %.
const char* kMixedRates =
    "<[ProductList]>[RecNo1]^BSTOKKODU=S1^BMIKTARI=1^BKDV_ORANI=1^BKPB_KDV_DAHILFY=101"
    "[RecNo2]^BSTOKKODU=S2^BMIKTARI=1^BKDV_ORANI=10^BKPB_KDV_DAHILFY=110"
    "[RecNo3]^BSTOKKODU=S3^BMIKTARI=3^BKDV_ORANI=20^BKPB_KDV_DAHILFY=40</[ProductList]>";

// Prices include VAT, and each line comes to 100 net: 101 at 1 % holds 1, 110 at 10 % holds 10,
// and 3 × 40 = 120 at 20 % holds 20. The three VAT lines therefore add up to the header's 31,00.
TEST(PreviewPage, MixedRatesShowOneVatLinePerRateAddingUpToTheHeader) {
  const PreviewPage page = preview_page(draft(1, kMixedRates), 0, 1, PreviewOptions{}, "");
  std::vector<std::string> labels;
  for (const auto& [label, value] : page.totals) labels.push_back(label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Satır toplamı", "Alt toplam", "İskonto 1", "Ara toplam", "KDV  (%1)",
                                              "KDV  (%10)", "KDV  (%20)", "Genel toplam"}));
  EXPECT_EQ(page.totals[4].second, "1,00 ₺");
  EXPECT_EQ(page.totals[5].second, "10,00 ₺");
  EXPECT_EQ(page.totals[6].second, "20,00 ₺");
  EXPECT_EQ(util::format_money(draft_totals(draft(1, kMixedRates)).kdv), "31,00");
  const PreviewPage two = preview_page(draft(1, kLines), 0, 1, PreviewOptions{}, "");
  // The dataset lists 20 % before 10 %, yet the page shows the rates in ascending order. The 10 %
  // line appears although its product has no price.
  EXPECT_EQ(two.totals[4].first, "KDV  (%10)");
  EXPECT_EQ(two.totals[5].first, "KDV  (%20)");
  // One rate: the single line of the header's rate.
  const char* one_rate = "<[ProductList]>[RecNo1]^BSTOKKODU=S1^BMIKTARI=2^BKDV_ORANI=20^BKPB_KDV_DAHILFY=12</[ProductList]>";
  const PreviewPage one = preview_page(draft(1, one_rate), 0, 1, PreviewOptions{}, "");
  ASSERT_EQ(one.totals.size(), 6u);
  // 2 × 12 = 24 with VAT; 24 / 1,20 = 20 net, which leaves 4,00 of VAT.
  EXPECT_EQ(one.totals[4], (std::pair<std::string, std::string>{"KDV  (%20)", "4,00 ₺"}));
}

TEST(PreviewPage, RefusalsStandApartFromWarnings) {
  InvoiceDraft d = draft(8, kLines);
  // Both kinds travel in the one warnings list. The mark at the front decides which texts are
  // refusals, and it is stripped before they are shown.
  d.warnings = {"Fatura toplamı kayıttaki toplamdan farklı: 1,00 ₺ / 2,00 ₺",
                std::string(invoice::kRefusalMark) + "Cari kodu ERP'de yok: AK01"};
  PreviewOptions opts;
  opts.evrak_hint = "GR0042";
  const PreviewPage page = preview_page(d, 0, 1, opts, "");
  EXPECT_EQ(page.refusals, std::vector<std::string>{"Cari kodu ERP'de yok: AK01"});
  EXPECT_EQ(page.warnings, std::vector<std::string>{"Fatura toplamı kayıttaki toplamdan farklı: 1,00 ₺ / 2,00 ₺"});
  // A single draft gets no "Fatura 1/1" prefix, and the hint takes the place of the plain GR.
  EXPECT_EQ(page.heading, "Taslak · evrak GR0042… (numara aktarımda alınır)");
}

TEST(PreviewOverview, CountsTotalsWarningsAndRefusals) {
  std::vector<InvoiceDraft> drafts{draft(1, kMixedRates), draft(2, kMixedRates), draft(3, kMixedRates)};
  // Two warnings on one draft count as one draft with warnings, while its row states both. The
  // refused draft is counted apart and does not raise with_warnings.
  drafts[1].warnings = {"Fatura toplamı kayıttaki toplamdan farklı: 1,00 ₺ / 2,00 ₺", "Satır 2: negatif miktar"};
  drafts[2].warnings = {std::string(invoice::kRefusalMark) + "Satır 1: stok kodu/barkod yok."};
  const PreviewOverview o = preview_overview(drafts);
  EXPECT_EQ(o.count, 3);
  EXPECT_EQ(o.with_warnings, 1);
  EXPECT_EQ(o.refused, 1);
  // The refused draft's 331,00 is still part of the grand total.
  EXPECT_EQ(o.headline(), "3 fatura · Genel toplam 993,00 ₺");  // 3 × 331,00
  EXPECT_EQ(o.findings(), "1 taslakta uyarı · 1 taslak aktarılamaz");
  ASSERT_EQ(o.rows.size(), 3u);
  EXPECT_EQ(o.rows[0].durum, "Hazır");
  EXPECT_EQ(o.rows[1].durum, "2 uyarı");
  EXPECT_EQ(o.rows[2].durum, "Aktarılamaz: Satır 1: stok kodu/barkod yok.");
  EXPECT_EQ(o.rows[2].genel, "331,00");
  EXPECT_EQ(preview_overview({draft(1, kMixedRates), draft(2, kMixedRates)}).findings(), "Uyarı yok");
}

TEST(PreviewDialog, ManyDraftsOpenOnTheOverviewAndTheOptionsTakeTheKeyboard) {
  test::qt_app();
  Theme theme(1.0, Extent{1366, 768});
  ScriptedPrompter prompter;
  std::vector<InvoiceDraft> drafts{draft(1, kMixedRates), draft(2, kLines), draft(3, kLines)};
  drafts[2].warnings = {std::string(invoice::kRefusalMark) + "Cari kodu ERP'de yok: AK01"};
  InvoicePreviewDialog dlg(theme, prompter, nullptr, drafts, PreviewOptions{});
  dlg.show();
  ASSERT_TRUE(test::wait_until([&] { return dlg.isActiveWindow(); }, 2000));
  EXPECT_EQ(dlg.current(), InvoicePreviewDialog::kOverview);
  auto* findings = dlg.findChild<QLabel*>(QStringLiteral("preview_overview_findings"));
  ASSERT_NE(findings, nullptr);
  EXPECT_EQ(findings->text(), "1 taslak aktarılamaz");
  auto* rows = dlg.findChild<QTreeWidget*>(QStringLiteral("preview_overview_rows"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->topLevelItemCount(), 3);
  dlg.grab().save(QString::fromUtf8(QORVEL_TEST_BINARY_DIR) + "/preview_overview.png");
  // Emitting the signal stands in for a mouse double click. Row 2 leads to draft index 2, the
  // refused one, so its refusal block must now exist.
  emit rows->itemDoubleClicked(rows->topLevelItem(2), 0);
  EXPECT_EQ(dlg.current(), 2);
  ASSERT_NE(dlg.findChild<QFrame*>(QStringLiteral("preview_refusals")), nullptr);
  test::wait_until([] { return false; }, 50);
  dlg.grab().save(QString::fromUtf8(QORVEL_TEST_BINARY_DIR) + "/preview_refused.png");

  // Tab reaches the options; the arrows then pick one instead of paging.
  auto* kapali = dlg.findChild<QRadioButton*>();
  // The lookup has no name and takes the first radio button found; the next check confirms that it
  // is the one selected at the start.
  ASSERT_NE(kapali, nullptr);
  ASSERT_TRUE(kapali->isChecked());
  kapali->setFocus(Qt::TabFocusReason);
  // With focus on an option the arrow key moves the selection to the other one, so the draft stays
  // at 2 and the cash box is disabled.
  QTest::keyClick(kapali, Qt::Key_Right);
  EXPECT_EQ(dlg.current(), 2);
  EXPECT_FALSE(kapali->isChecked());
  EXPECT_FALSE(dlg.kasa_box()->isEnabled());
  // The keys go to whichever widget has the focus now, since the arrow key moved it. Alt+K selects
  // the closed option again and Alt+A the open one, neither of them turning the page.
  QTest::keyClick(dlg.focusWidget(), Qt::Key_K, Qt::AltModifier);
  EXPECT_TRUE(kapali->isChecked());
  QTest::keyClick(dlg.focusWidget(), Qt::Key_A, Qt::AltModifier);
  EXPECT_FALSE(kapali->isChecked());
  EXPECT_EQ(dlg.current(), 2);
}

// A wholesale draft: amounts in the millions and a long code; every cell but
// the description shows whole and no sideways scroll bar is needed.
TEST(PreviewDialog, LargeAmountsShowWholeInTheirColumns) {
  test::qt_app();
  ScriptedPrompter prompter;
  const char* large =
      "<[ProductList]>[RecNo1]^BSTOKKODU=8690000012345678^BSTOK_ADI=Endüstriyel Soğutma Ünitesi Kompresörlü"
      "^BMIKTARI=12,5^BKDV_ORANI=20^BKPB_KDV_DAHILFY=2500000,456"
      "[RecNo2]^BSTOKKODU=S2^BMIKTARI=10^BKDV_ORANI=10^BKPB_KDV_DAHILFY=999999,99</[ProductList]>";
  for (double scale : {0.82, 1.0}) {
    SCOPED_TRACE(scale);
    Theme theme(scale, Extent{1366, 768});
    InvoicePreviewDialog dlg(theme, prompter, nullptr, {draft(1, large)}, PreviewOptions{});
    dlg.show();
    // Layout work runs from posted events, and handling one can post another, so several rounds
    // pass before the column widths are read.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const auto tables = dlg.paper()->findChildren<QTreeWidget*>();
    ASSERT_EQ(tables.size(), 1);
    QTreeWidget* t = tables[0];
    ASSERT_EQ(t->topLevelItemCount(), 2);
    // 12,5 × 2.500.000,456 = 31.250.005,70: the unrounded price is multiplied, and this is the
    // widest kind of amount the column has to hold.
    ASSERT_EQ(t->topLevelItem(0)->text(8), "31.250.005,70");  // "Satır"
    const QFontMetrics metrics(t->font());
    int sum = 0;
    for (int c = 0; c < t->columnCount(); ++c) {
      // Added before the description is skipped, because that column still takes up room in the
      // total compared with the viewport.
      sum += t->columnWidth(c);
      if (c == 2) continue;  // the description may elide, with its tool tip
      for (int r = 0; r < t->topLevelItemCount(); ++r) {
        const QString text = t->topLevelItem(r)->text(c);
        // elidedText returns its input unchanged when it fits. 12 pixels of the column are held
        // back from the text, so a column of 100 must fit it in 88.
        EXPECT_EQ(metrics.elidedText(text, Qt::ElideRight, t->columnWidth(c) - 12), text)
            << t->headerItem()->text(c).toStdString() << " " << text.toStdString();
      }
    }
    // Whole cells alone would not be enough, as the columns could simply be too wide. Their sum
    // must also fit the viewport, leaving the scroll bar no range.
    EXPECT_LE(sum, t->viewport()->width());
    EXPECT_EQ(t->horizontalScrollBar()->maximum(), 0);
    if (scale < 1.0) dlg.grab().save(QString::fromUtf8(QORVEL_TEST_BINARY_DIR) + "/preview_large_amounts.png");
  }
}

}  // namespace
}  // namespace qorvel::ui

// The pending list and its detail pane on a real sample store database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <map>
#include <memory>

#include "archive/partial_transfers.h"
#include "db/firebird.h"
#include "db/firebird_erp.h"
#include "invoice/stok_kontrol.h"
#include "parser/iskonto.h"
#include "qt_app.h"
#include "sample_store.h"
#include "support/fb_test_db.h"
#include "ui/main/app.h"
#include "ui/main/commands.h"
#include "ui/main/detail_controller.h"
#include "ui/main/detail_pane.h"
#include "ui/main/pending_rows.h"
#include "ui/dialogs/kaydeden_filter_dialog.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/theme/sort_items.h"
#include "ui/transfer/erp_choice.h"
#include "ui/transfer/stok_uyari_dialog.h"
#include "util/numbers.h"

namespace qorvel::ui {
namespace {

using test::TempSettings;
using test::wait_until;

// Opens the main window on a sample Firebird store, drives it with mouse clicks, keys and
// commands, and reads back the status line, trees, labels and message boxes. A typical test writes
// settings, calls open(), selects a record by its BLKODU and compares the window with values
// worked out anew from the store through read_record() and the parser. The stock check answers
// later, so tests that need its result wait for it. Later changes to the settings file are
// followed by _reload_db_config().
QString qs(const std::string& s) { return QString::fromStdString(s); }

class ListWindowTest : public test::WithSampleStore<> {
 protected:
  void SetUp() override {
    test::qt_app();
    // A fatal failure in SetUp keeps the test body from running, so no window opens on a store
    // that could not be prepared.
    ASSERT_TRUE(store_->ok());
  }

  // Writes the settings before the window is built on them, then shows it and handles the waiting
  // events, so the test starts with the list in place. In recorder mode the filter window opens
  // within this call, which is why those tests queue their answer beforehand.
  std::unique_ptr<QorvelApp> open(const std::string& settings_json) {
    settings.write_settings(settings_json);
    auto app = std::make_unique<QorvelApp>(test::quiet_app_deps(settings, prompter, Extent{1600, 1000}));
    app->show();
    QApplication::processEvents();
    return app;
  }

  static QString status(const QorvelApp& app) { return app.status_label()->text(); }
  // Looks the record up by the BLKODU in column 1, because row positions change with sorting and
  // filters. Returns -1 when the record is not shown, which tests also use to prove that it is
  // hidden.
  static int index_of(const QorvelApp& app, int64_t blkodu) {
    for (int i = 0; i < app.tree()->topLevelItemCount(); ++i) {
      if (app.tree()->topLevelItem(i)->text(1) == QString::number(blkodu)) return i;
    }
    return -1;
  }
  // Takes the x position from the header section and the y position from the row, so the click
  // lands in the wanted cell at any column width. The row must be scrolled into view, or the point
  // falls outside the viewport.
  static void click(QTreeWidget* tree, int row, int column) {
    const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
    const QPoint at(tree->header()->sectionViewportPosition(column) + 6, rect.center().y());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // Section 0 heads the check marks; a click on it selects or clears rows instead of sorting.
  static void click_check_header(QTreeWidget* tree) {
    QHeaderView* h = tree->header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(0) + 6, h->height() / 2));
  }
  static QStringList checks(const QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
    return out;
  }
  // Column 2 is outside the check column, so this is a plain click that replaces the selection.
  // The ASSERT leaves this helper only: if the record is not shown, the failure is recorded and
  // the calling test goes on.
  static void select_only(QorvelApp& app, int64_t blkodu) {
    const int i = index_of(app, blkodu);
    ASSERT_GE(i, 0) << blkodu;
    app.tree()->scrollToItem(app.tree()->topLevelItem(i));
    click(app.tree(), i, 2);
  }
  // Reads the record over a connection of its own, so expected values do not come from the window
  // under test. The BLKODU must exist in the store, since the optional is dereferenced directly.
  db::BeklemeRow read_record(int64_t blkodu) const {
    config::FirebirdSettings s;
    s.host = "";
    s.database = store_->file().string();
    return *db::FirebirdClient(s).get_bekleme(blkodu);
  }

  // Members of the fixture outlive the window held by the test body, which is built on both of
  // them.
  TempSettings settings;
  ScriptedPrompter prompter;
};

TEST_F(ListWindowTest, ListLoadsWithStatusSearchAndHideFilter) {
  auto app = open(store_->settings_json());
  EXPECT_FALSE(app->demo_mode());
  // The status counts the 120 records loaded, not the 116 left after the hide filter.
  EXPECT_EQ(status(*app), qs("DB OK · 120 kayıt · firebird / " + store_->file().string() +
                             " · ERP=Firebird INSERT · mod=şube · şube=tümü · JSON"));
  EXPECT_EQ(app->status_tone(), Tone::success);
  // Four records carry an invoice number; they are hidden at first.
  EXPECT_EQ(app->tree()->topLevelItemCount(), 116);
  EXPECT_EQ(app->filter_label()->text(), "Gösterilen: 116  ·  Gizli (aktarılmış): 4");
  EXPECT_EQ(index_of(*app, 1030), -1);

  // The search reaches into the receipt note ...
  app->search_entry()->setText("  Kapıdan ");
  // An empty list would let the loop below pass without checking a single row.
  ASSERT_GT(app->tree()->topLevelItemCount(), 0);
  for (const auto& row : app->filtered()) EXPECT_EQ(row.fis_notu, "Kapıdan teslim") << row.blkodu;
  EXPECT_EQ(app->filter_label()->text(),
            QStringLiteral("Gösterilen: %1 / 120").arg(app->tree()->topLevelItemCount()));
  // ... and into the invoice number, once invoiced records are shown.
  app->search_entry()->setText("gr0030");
  // The record with GR0030 matches the search, in another case, but a row must pass both filters
  // and the hide box is still ticked.
  EXPECT_EQ(app->tree()->topLevelItemCount(), 0);
  // Unticking the box filters again at once and keeps the search text, so exactly the hidden match
  // appears.
  app->hide_invoiced_check()->setChecked(false);
  ASSERT_EQ(app->tree()->topLevelItemCount(), 1);
  EXPECT_EQ(app->tree()->topLevelItem(0)->text(1), "1030");
  EXPECT_EQ(app->tree()->topLevelItem(0)->text(7), "aktarıldı · GR0030");
  app->search_entry()->clear();
  // With neither search nor hiding at work the label falls back to the plain total.
  EXPECT_EQ(app->filter_label()->text(), "Toplam: 120");
  EXPECT_EQ(app->tree()->topLevelItemCount(), 120);
}

TEST_F(ListWindowTest, CheckCellsHeaderAndPlainClicks) {
  auto app = open(store_->settings_json());
  QTreeWidget* tree = app->tree();
  click(tree, 0, 2);
  click(tree, 2, 0);  // the check cell adds a row
  EXPECT_EQ(checks(tree).mid(0, 4), (QStringList{"☑", "☐", "☑", "☐"}));
  EXPECT_TRUE(app->selection_label()->text().startsWith("Seçili: 2 · ")) << app->selection_label()->text().toStdString();
  EXPECT_EQ(app->invoice_button()->text(), "⬆  Aktar (2)");
  click(tree, 0, 0);  // and takes one out again
  EXPECT_EQ(checks(tree).mid(0, 3), (QStringList{"☐", "☐", "☑"}));
  click(tree, 1, 3);  // a plain click replaces the selection
  EXPECT_EQ(checks(tree).mid(0, 3), (QStringList{"☐", "☑", "☐"}));
  // For a single row the button drops the count and shows its general text.
  EXPECT_EQ(app->invoice_button()->text(), "⬆  ERP'ye aktar");

  click_check_header(tree);  // some selected: exactly the shown rows
  EXPECT_TRUE(app->selection_label()->text().startsWith("Seçili: 116 · ")) << app->selection_label()->text().toStdString();
  EXPECT_FALSE(checks(tree).contains("☐"));
  click_check_header(tree);  // all selected: none
  EXPECT_EQ(app->selection_label()->text(), "Seçili: 0");
  EXPECT_FALSE(checks(tree).contains("☑"));
}

TEST_F(ListWindowTest, DocumentDiscountRecordShowsChipsAndDiscountedSelection) {
  auto app = open(store_->settings_json());
  const db::BeklemeRow rec = read_record(1005);  // 5 % document discount in its summary blob
  const auto products = parser::parse_dataset(rec.dataset);
  // With a single product, "one selected" and "all selected" would be the same case.
  ASSERT_GE(products.size(), 2u);
  select_only(*app, 1005);
  DetailPane& pane = app->detail();
  EXPECT_EQ(pane.chip_cari->text(), qs(rec.carikodu + " — " + rec.unvani));
  EXPECT_EQ(pane.chip_toplam->text(), qs(util::format_money(rec.toplam) + " ₺"));
  EXPECT_EQ(pane.chip_urun->text(), QString::number(products.size()));
  EXPECT_EQ(pane.product_tree->topLevelItemCount(), static_cast<int>(products.size()));
  EXPECT_EQ(status(*app), QStringLiteral("Seçili: BLKODU 1005 · %1 ürün").arg(products.size()));
  EXPECT_EQ(pane.prod_sel_info->text(), QStringLiteral("Seçili: 0/%1").arg(products.size()));

  // All products under the document discount give the record's total.
  pane.products_all->click();
  // The first arg() call fills both places marked %1, so the product count appears on either side
  // of the slash.
  EXPECT_EQ(pane.prod_sel_info->text(),
            QStringLiteral("Seçili: %1/%1  ·  KDV dahil %2 ₺")
                .arg(products.size())
                .arg(qs(util::format_money(rec.toplam))));
  // One product: its line total less the discount.
  click(pane.product_tree, 0, 2);
  const double one = parser::net_genel_after_iskonto(
      {products[0]}, parser::detect_alt_iskonto(rec.toplam, products, rec.genel_blob));
  // Makes sure a discount was really found. Without one, label and expected value would agree on
  // the full price and the next check would prove nothing.
  EXPECT_LT(one, parser::product_line_total(products[0]));
  EXPECT_EQ(pane.prod_sel_info->text(),
            QStringLiteral("Seçili: 1/%1  ·  KDV dahil %2 ₺").arg(products.size()).arg(qs(util::format_money(one))));
  EXPECT_EQ(pane.products_transfer->text(), "⬆  Aktar (1)");
  EXPECT_EQ(pane.note->toPlainText(), qs(rec.fis_notu.empty() ? "(aktarılmadı)" : rec.fis_notu));

  QImage shot = app->grab().toImage();
  EXPECT_TRUE(shot.save(QStringLiteral(QORVEL_TEST_BINARY_DIR "/list_window.png")));
}

TEST_F(ListWindowTest, SmallScreenShowsEveryPendingColumnWhole) {
  settings.write_settings(store_->settings_json());
  // Built here and not through open(), because the window state and size have to be set before it
  // is shown.
  auto app = std::make_unique<QorvelApp>(test::quiet_app_deps(settings, prompter, Extent{1366, 768}));
  app->setWindowState(Qt::WindowNoState);  // maximised on a 1366 x 768 screen
  app->resize(1366, 738);
  app->show();
  QApplication::processEvents();
  // Run again once the first layout has settled; the events after it let the new widths reach the
  // columns before they are measured.
  app->balance_panes();
  QApplication::processEvents();
  QTreeWidget* tree = app->tree();
  for (int i = 0; i < kPendingColumnCount; ++i) {
    // A name may give up room down to its least width, its texts elided.
    const ColumnDef& def = pending_columns()[static_cast<size_t>(i)];
    // A column with no least width must keep its full defined width.
    EXPECT_GE(tree->columnWidth(i), def.least > 0 ? def.least : def.width) << i;
    EXPECT_GE(tree->columnWidth(i), tree->header()->sectionSizeHint(i)) << i;  // heading whole
  }
  EXPECT_LE(tree->header()->length(), tree->viewport()->width());  // no column out of sight

  select_only(*app, 1005);
  DetailPane& pane = app->detail();
  // The three chips share the row equally; one pixel is left for rounding.
  const int w = pane.chip_cari->parentWidget()->width();
  EXPECT_NEAR(pane.chip_toplam->parentWidget()->width(), w, 1);
  EXPECT_NEAR(pane.chip_urun->parentWidget()->width(), w, 1);
  // No partial history yet: its card leaves the room to the product list.
  EXPECT_FALSE(pane.history_card->isVisible());
  // At least four product rows must fit without scrolling.
  EXPECT_GE(pane.product_tree->viewport()->height(), 4 * app->theme().metrics().product_row_height);
  QImage shot = app->grab().toImage();
  EXPECT_TRUE(shot.save(QStringLiteral(QORVEL_TEST_BINARY_DIR "/main_window_1366x768.png")));
}

TEST_F(ListWindowTest, ShortProductsTurnRedWithTheStockCheckOn) {
  // A shown record with a product short of stock and one that is not.
  db::FbConnectParams params;
  params.database = store_->file().string();
  // A second client, straight on the store, works out the expected shortages apart from the
  // window. The lambda holds its own copy of the parameters.
  db::FirebirdErpClient erp([params] { return db::open_firebird(params); });
  auto con = erp.connect();
  int64_t blkodu = 0;
  std::vector<parser::BeklemeProduct> products;
  std::vector<invoice::StokYetersizlik> shortages;
  // Ends at the first record where some products are short but not all, so both colours must
  // occur. products and shortages then still hold that record's data for the checks below.
  for (int64_t b = 1001; b <= 1120 && !blkodu; ++b) {
    const db::BeklemeRow rec = read_record(b);
    if (b % 30 == 0) continue;  // invoiced, hidden
    products = parser::parse_dataset(rec.dataset);
    shortages = invoice::check_stok_yeterli(erp, *con, products);
    if (!shortages.empty() && shortages.size() < products.size()) blkodu = b;
  }
  con->close();
  ASSERT_NE(blkodu, 0);
  const auto keys = invoice::shortage_match_keys(shortages);

  // The second argument turns the stock check on.
  auto app = open(store_->settings_json("sube", true));
  select_only(*app, blkodu);
  // The check reports after the click has returned, so the test waits for the warning to replace
  // the selection text in the status line.
  ASSERT_TRUE(wait_until([&] { return status(*app).startsWith("⚠"); })) << status(*app).toStdString();
  EXPECT_EQ(status(*app), QStringLiteral("⚠ %1 üründe stok yetersiz (kırmızı) — yine de aktarılabilir")
                              .arg(shortages.size()));
  EXPECT_EQ(app->status_tone(), Tone::warning);
  QTreeWidget* tree = app->detail().product_tree;
  ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(products.size()));
  for (size_t i = 0; i < products.size(); ++i) {
    const bool red = tree->topLevelItem(static_cast<int>(i))->background(3).color() == color(Color::danger_soft);
    // Compared in both directions: a short product must be red, and one with enough stock must not
    // be. Tree rows and products are matched by position.
    EXPECT_EQ(red, invoice::product_has_shortage(products[i], keys)) << i;
  }
}

// Clicks re-read their record and check its stock on connections the pane
// keeps: after the first click no attachment reaches the store anew. The
// check's client is made off the window's thread, and its colours follow.
TEST_F(ListWindowTest, ClicksKeepThePanesConnectionsAndCheckStockOffTheWindowThread) {
  // The client factory has to be replaced before the window is built, so the setup is written out
  // here instead of using open().
  settings.write_settings(store_->settings_json("sube", true));
  ui::AppDeps deps = test::quiet_app_deps(settings, prompter, Extent{1600, 1000});
  // Atomic, because the factory may run on another thread while the test reads the counts.
  std::atomic<int> made_on_window_thread{0}, made_elsewhere{0};
  // Notes the calling thread and then hands over to the real factory, so the stock check still
  // runs against the store.
  deps.erp_client = [&](const config::AppConfig& cfg, const config::DbSettingsFile& dbf) {
    (QThread::currentThread() == qApp->thread() ? made_on_window_thread : made_elsewhere)++;
    return erp_client_or_raise(cfg, dbf);
  };
  auto app = std::make_unique<QorvelApp>(deps);
  app->show();
  QApplication::processEvents();
  // Firebird numbers its attachments in rising order, so a newly opened one tells how many came
  // before. Asking uses up one number itself.
  auto newest_attachment = [&] {
    auto con = db::open_firebird(qorvel::testing::FbTestDb::params_of(store_->file()));
    return con->execute("SELECT CURRENT_CONNECTION FROM RDB$DATABASE").rows.at(0).at(0).as_int();
  };
  auto show = [&](int64_t blkodu) {
    // Read before the click: an answer that came quickly would otherwise already be counted, and
    // the wait would never see the number rise.
    const uint64_t answers = app->detail_controller().stok_answers();
    select_only(*app, blkodu);
    // The products are there as soon as the click returns; the wait below is for the stock answer
    // alone.
    EXPECT_GT(app->detail().product_tree->topLevelItemCount(), 0) << blkodu;
    EXPECT_TRUE(wait_until([&] { return app->detail_controller().stok_answers() > answers; })) << blkodu;
  };
  // The first click may open the connections that are kept, so counting starts after it.
  show(1002);
  const int64_t before = newest_attachment();
  // Returning to 1002 must bring a new answer too, since show() waits for the counter to rise even
  // for a record seen before.
  for (int64_t b : {1003, 1004, 1005, 1002}) show(b);
  // If before were 50, the second question would get 51. A click that attached anew would push it
  // higher.
  EXPECT_EQ(newest_attachment(), before + 1);  // only the one asking
  EXPECT_EQ(made_on_window_thread.load(), 0);
  // One client served all five stock checks.
  EXPECT_EQ(made_elsewhere.load(), 1);
}

TEST_F(ListWindowTest, FailingStockQueryOnlyWarns) {
  // The list is filled while the path is still good; breaking the path afterwards lets the failure
  // hit the stock check and not the loading of the list.
  auto app = open(store_->settings_json("sube", true));
  // The ERP client now points at a file that is gone.
  settings.write_settings(store_->settings_json("sube", true, {{"database", "/nonexistent/x.fdb"}}));
  app->_reload_db_config();
  select_only(*app, 1002);
  ASSERT_TRUE(wait_until([&] { return status(*app).startsWith("Stok kontrolü atlandı: "); }))
      << status(*app).toStdString();
  EXPECT_EQ(app->status_tone(), Tone::warning);
  // The failed check takes nothing from the pane: the products stay listed, and with no shortage
  // keys none of them counts as short.
  EXPECT_GT(app->detail().product_tree->topLevelItemCount(), 0);
  EXPECT_TRUE(app->detail_controller().shortage_keys().empty());
}

TEST_F(ListWindowTest, RecorderModeAsksFirstAndAnEmptyAnswerLeavesTheListEmpty) {
  bool asked = false;
  // The filter window blocks inside open(), so its answer is queued here and given by the timer.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<KaydedenFilterDialog*>(QApplication::activeModalWidget());
    // Stays false if another window came up or if no names were offered.
    asked = dialog && dialog->list()->count() > 0;
    if (dialog) dialog->reject();
  });
  auto app = open(store_->settings_json("kaydeden"));
  EXPECT_TRUE(asked);
  EXPECT_EQ(status(*app), "Kaydeden seçilmedi — liste boş");
  EXPECT_EQ(app->status_tone(), Tone::warning);
  EXPECT_EQ(app->tree()->topLevelItemCount(), 0);
}

TEST_F(ListWindowTest, RecorderChosenNarrowsTheListAndIsSaved) {
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<KaydedenFilterDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->manual_entry()->setText("Mehmet");
    dialog->confirm();
  });
  auto app = open(store_->settings_json("kaydeden"));
  EXPECT_TRUE(status(*app).endsWith(" · mod=kaydeden · kaydeden=Mehmet · JSON")) << status(*app).toStdString();
  EXPECT_GT(app->tree()->topLevelItemCount(), 0);
  // Read from the file and not from the window, to prove that the choice was written to disk.
  const util::Json saved = util::read_json_file(settings.settings_file());
  EXPECT_EQ(saved["firebird"]["kaydeden_filter"], "Mehmet");
}

TEST_F(ListWindowTest, RecorderCommandOutsideRecorderModeExplains) {
  auto app = open(store_->settings_json());
  // Drops boxes from the start of the window, so the count below covers the command alone.
  prompter.clear();
  app->commands().run(CommandId::change_kaydeden_filter);
  const auto boxes = prompter.messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Kaydeden filtresi");
  EXPECT_EQ(boxes[0].text,
            "Liste «Kaydeden bazlı» modda değil.\nSistem → Ayarlar → Bekleme filtresi modu = Kaydeden bazlı yapın.");
}

TEST_F(ListWindowTest, BrokenConnectionFallsBackToDemoRows) {
  const std::string bad = "/nonexistent/yok.fdb";
  auto app = open(store_->settings_json("sube", false, {{"database", bad}}));
  EXPECT_TRUE(app->demo_mode());
  // The box is ticked without a click, so it agrees with the mode the window fell into.
  EXPECT_TRUE(app->demo_check()->isChecked());
  const auto boxes = prompter.messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(status(*app), "Mağaza dosyası bulunamadı — demo gösteriliyor") << boxes[0].text.toStdString();
  EXPECT_EQ(app->rows().size(), 3u);
  EXPECT_EQ(boxes[0].kind, MessageKind::warning);
  EXPECT_EQ(boxes[0].title, "Bağlantı");
  const QStringList lines = boxes[0].text.split('\n');
  // Nine is the least that fits: seven lines from the top, a blank and the closing line. The
  // engine's text may take more lines, so the last two are counted from the end.
  ASSERT_GE(lines.size(), 9);
  EXPECT_EQ(lines[0], "Bekleme listesi alınamadı (firebird).");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Ayar dosyası:");
  EXPECT_EQ(lines[3], qs(settings.settings_file().string()));
  EXPECT_EQ(lines[4], "");
  // The cause in Turkish first, then the engine's text.
  EXPECT_EQ(lines[5], "Mağaza veritabanı dosyası bulunamadı; Ayarlar'daki dosya yolunu denetleyin:");
  EXPECT_FALSE(lines[6].isEmpty());
  EXPECT_TRUE(boxes[0].text.contains(qs(bad)));
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines.back(), "Demo veri yüklendi. Ayarlar → DB kontrol ile deneyin.");
}

TEST_F(ListWindowTest, GoneRecordKeepsItsHistoryVisible) {
  auto app = open(store_->settings_json());
  archive::PartialHistory history(archive::RecordFolders{settings.env.app_folder(), settings.env.executable_dir});
  archive::PartialTransferInput first;
  // 999 is not among the store's records, so the history belongs to a record that is gone from the
  // list.
  first.bekleme_blkodu = 999;
  first.fatura_no = "GR0101";
  first.transferred_total = 100;
  first.remaining_count = 2;
  first.products = {{1, "ST1", "", "Kablo", 2, 100}};
  history.save_partial_transfer(first);
  // Copies the first event and changes the number and products, so both belong to the same record.
  archive::PartialTransferInput second = first;
  second.fatura_no = "GR0102";
  second.products = {};
  history.save_partial_transfer(second);

  // Asks for a record that has no row. The pane shows its empty text, yet the history is still
  // found by the number.
  app->_refresh_list(999);
  DetailPane& pane = app->detail();
  EXPECT_EQ(pane.note->toPlainText(), "Listeden bir kayıt seçin.");
  ASSERT_EQ(pane.partial_tree->topLevelItemCount(), 2);
  EXPECT_TRUE(pane.history_card->isVisible());
  EXPECT_EQ(pane.partial_tree->topLevelItem(0)->text(1), "GR0102");  // newest first
  EXPECT_EQ(pane.partial_tree->topLevelItem(1)->text(2), "Kablo");

  prompter.clear();
  // Row 1 is the older transfer, the one with products, so the box has a product line to show.
  pane.partial_tree->topLevelItem(1)->setSelected(true);
  app->detail_controller().show_partial_transfer_detail();
  const auto boxes = prompter.messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Parçalanmış aktarım");
  EXPECT_TRUE(boxes[0].text.startsWith("Fatura: GR0101\n"));
  EXPECT_TRUE(boxes[0].text.endsWith("Aktarılan ürünler:\n  • Kablo  x2  = 100,00 ₺"));
}

}  // namespace
}  // namespace qorvel::ui

namespace qorvel::ui {
namespace {

TEST_F(ListWindowTest, TransferStockConfirmationAsksOnlyWithTheCheckOn) {
  auto app = open(store_->settings_json("sube", false));
  const auto products = parser::parse_dataset(read_record(1002).dataset);
  EXPECT_TRUE(app->detail_controller().confirm_stok_yine_de(products));  // check off: no window
  settings.write_settings(store_->settings_json("sube", true, {{"database", "/nonexistent/x.fdb"}}));
  // The changed file takes effect through this call; until then the window works with the settings
  // it has already read.
  app->_reload_db_config();
  // A failing query warns and lets the transfer go on.
  EXPECT_TRUE(app->detail_controller().confirm_stok_yine_de(products));
  EXPECT_TRUE(status(*app).startsWith("Stok kontrolü atlandı: "));
}

}  // namespace
}  // namespace qorvel::ui

namespace qorvel::ui {
namespace {

// Turns "1.240,50" into 1240.5. The thousands points must go before the comma becomes a point, or
// the decimal point would be removed with them.
double amount_of(const QString& money) {
  QString t = money;
  return t.remove('.').replace(',', '.').toDouble();
}

TEST_F(ListWindowTest, HeadingsSortByValueAndTurkishOrderKeepingTheSelection) {
  auto app = open(store_->settings_json());
  QTreeWidget* tree = app->tree();
  ASSERT_GT(tree->topLevelItemCount(), 10);
  select_only(*app, 1005);
  // Sends the header's signal directly, in place of a mouse click on the heading.
  emit tree->header()->sectionClicked(5);  // "Toplam", by amount
  for (int i = 1; i < tree->topLevelItemCount(); ++i)
    ASSERT_LE(amount_of(tree->topLevelItem(i - 1)->text(5)), amount_of(tree->topLevelItem(i)->text(5))) << i;
  // The selection follows the record and not the row position, which the sort has just changed.
  ASSERT_TRUE(app->_selected_row().has_value());
  EXPECT_EQ(app->_selected_row()->blkodu, 1005);
  // The first signal sorts upwards and the second turns the order round. BLKODU values do not
  // repeat, so the check below can be strict, unlike the one for amounts.
  emit tree->header()->sectionClicked(1);
  emit tree->header()->sectionClicked(1);  // BLKODU, largest first
  for (int i = 1; i < tree->topLevelItemCount(); ++i)
    ASSERT_GT(tree->topLevelItem(i - 1)->text(1).toLongLong(), tree->topLevelItem(i)->text(1).toLongLong()) << i;
  // The check asks that no title comes before the one above it, so equal titles may stand next to
  // each other.
  emit tree->header()->sectionClicked(4);  // "Ünvan" in Turkish order
  for (int i = 1; i < tree->topLevelItemCount(); ++i)
    ASSERT_FALSE(turkish_less(tree->topLevelItem(i)->text(4), tree->topLevelItem(i - 1)->text(4))) << i;
  EXPECT_EQ(app->_selected_row()->blkodu, 1005);
  EXPECT_EQ(app->_selected_rows().size(), 1u);
  // The selection tells its count and total.
  EXPECT_EQ(app->selection_label()->text(),
            QStringLiteral("Seçili: 1 · %1 ₺").arg(qs(util::format_money(read_record(1005).toplam))));
  // A refill keeps the chosen order.
  app->search_entry()->setText("x");
  app->search_entry()->clear();
  // Both setting and clearing the search refilled the tree, so the order has to be applied again
  // to the new rows.
  for (int i = 1; i < tree->topLevelItemCount(); ++i)
    ASSERT_FALSE(turkish_less(tree->topLevelItem(i)->text(4), tree->topLevelItem(i - 1)->text(4))) << i;
}

TEST_F(ListWindowTest, KeysReachTheCommandsAndTheArrowsStartAtTheFirstRow) {
  auto app = open(store_->settings_json());
  app->activateWindow();
  // Key focus works only in an active window, and activation may take a moment.
  ASSERT_TRUE(wait_until([&] { return app->isActiveWindow(); }, 2000));
  std::map<CommandId, int> ran;
  // Replaces the real commands with counters, so pressing Delete here removes no record. Each
  // lambda keeps its own id but counts into the shared map.
  for (CommandId id : {CommandId::refresh_list, CommandId::delete_selected, CommandId::create_invoice})
    app->commands().set(id, [&ran, id] { ++ran[id]; });
  QTreeWidget* tree = app->tree();
  // With nothing selected and the focus coming in by Tab, the first Down must choose row 0 and not
  // skip to row 1.
  tree->clearSelection();
  tree->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  QTest::keyClick(tree, Qt::Key_Down);
  ASSERT_EQ(tree->selectedItems().size(), 1);
  EXPECT_EQ(tree->selectedItems()[0], tree->topLevelItem(0));
  QTest::keyClick(tree, Qt::Key_Down);
  EXPECT_EQ(tree->selectedItems().value(0), tree->topLevelItem(1));

  QTest::keyClick(tree, Qt::Key_Delete);
  QTest::keyClick(tree, Qt::Key_F5);
  QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
  // Comparing the whole map shows that each key ran its own command once and neither of the other
  // two.
  EXPECT_EQ(ran, (std::map<CommandId, int>{
                     {CommandId::refresh_list, 1}, {CommandId::delete_selected, 1}, {CommandId::create_invoice, 1}}));
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_TRUE(app->detail().product_tree->hasFocus());
  // Pressed in the product list, to show that Ctrl+F reaches the search field from there as well.
  QTest::keyClick(app->detail().product_tree, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(app->search_entry()->hasFocus());
  // In the search field Delete edits the text.
  app->search_entry()->setText("ab");
  // Puts the cursor before the "a", so that Delete has a letter to remove.
  QTest::keyClick(app->search_entry(), Qt::Key_Home);
  QTest::keyClick(app->search_entry(), Qt::Key_Delete);
  EXPECT_EQ(app->search_entry()->text(), "b");
  // Still 1 from the key press in the tree: the search field kept this Delete for itself.
  EXPECT_EQ(ran[CommandId::delete_selected], 1);
}

}  // namespace
}  // namespace qorvel::ui

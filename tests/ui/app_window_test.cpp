/*
 * Builds the main window on scripted dependencies and checks what a user would read from it:
 * status line and tone, list cells, menus, message boxes and links. A test first arranges the
 * fixture's state (settings file, database rows or failure, remote version) and only then
 * constructs QorvelApp from deps(), because the first load runs inside the constructor unless
 * start_when_shown is set. The callbacks in deps() read the fixture when they are called, and what
 * the app does comes back through the prompter, the fetch counter and the list of opened
 * addresses. Work the app defers, such as opening the settings or checking the website, happens
 * only once the event loop runs, hence the calls to wait_until and processEvents.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <map>
#include <cerrno>
#include <cstring>
#include <memory>

#include "support/null_bekleme_client.h"
#include "qt_app.h"
#include "ui/main/app.h"
#include "ui/main/main_toolbar.h"
#include "ui/prompt/scripted_prompter.h"
#include "util/errors.h"

namespace qorvel::ui {
namespace {

using test::TempSettings;
using test::wait_until;

// Stands in for the database behind the pending list. It answers from its own copy of the rows,
// and one flag makes both the connection test and the list fail, so a test can choose between a
// loaded list and the fallback to demo rows.
class FakeBekleme : public test_support::NullBeklemeClient {
 public:
  FakeBekleme(std::vector<db::BeklemeRow> rows, bool fail, std::string error)
      : rows_(std::move(rows)), fail_(fail), error_(std::move(error)) {}
  // The message stays empty even on failure; the error text travels only through the exception of
  // list_bekleme.
  std::pair<bool, std::string> test_connection() override { return {!fail_, ""}; }
  std::vector<db::BeklemeRow> list_bekleme(int) override {
    // The exception is what sends the app to its demo rows, and its text ends up in the message
    // box that the failure tests read.
    if (fail_) throw RuntimeError(error_);
    return rows_;
  }
  // Reports one changed row whatever the arguments and leaves rows_ as it is, so a later list call
  // still returns the original rows.
  int64_t update_bekleme_dataset(int64_t, const std::string&, double,
                                 const std::optional<std::string>&,
                                 const std::optional<std::string>&,
                                 const std::optional<std::string>&) override {
    return 1;
  }

 private:
  std::vector<db::BeklemeRow> rows_;
  bool fail_;
  std::string error_;
};

class MainWindowTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is made, and SetUp runs before the
  // test body constructs the window.
  void SetUp() override { test::qt_app(); }

  // Collects the dependencies for one app. The lambdas hold the fixture's this pointer and the
  // prompter is passed by address, so the app has to be destroyed before the fixture; as a local
  // of the test body it is. Tests change single fields of the result before handing it over.
  AppDeps deps(Extent screen = {1920, 1080}) {
    AppDeps d;
    d.env = settings.env;
    d.prompter = &prompter;
    d.screen = screen;
    d.display_name = "Qorvel";
    // With no delay the settings window is requested as soon as the event loop runs, yet not
    // during construction, which leaves a test time to replace the command.
    d.settings_delay_ms = 0;
    // One hour, 3,600,000 ms, is far longer than a test lasts, so the automatic check stays out of
    // tests that do not lower the value.
    d.website_check_delay_ms = 3600 * 1000;  // the website tests start it themselves
    d.fetch_remote_version = [this]() -> std::optional<std::string> {
      std::optional<std::string> answer = remote_version;
      ++fetches;  // last touch of the fixture: the test may end right after
      return answer;
    };
    d.open_url = [this](const QString& url) { opened.push_back(url); };
    // Each client gets copies of the rows, flag and error as they stand at that moment. A change
    // to db_rows or db_fails therefore reaches the app only with the next client it asks for, and
    // the configuration passed in has no influence.
    d.bekleme_client = [this](const config::AppConfig&, const config::DbSettingsFile&) {
      return std::make_unique<FakeBekleme>(db_rows, db_fails, db_error);
    };
    return d;
  }

  static QString status(const QorvelApp& app) { return app.status_label()->text(); }
  static int row_count(const QorvelApp& app) { return app.tree()->topLevelItemCount(); }
  static QString cell(const QorvelApp& app, int row, int col) {
    return app.tree()->topLevelItem(row)->text(col);
  }
  // Clears the filter that hides records already transferred; with the demo data this takes the
  // list from two rows to three.
  static void show_all_rows(QorvelApp& app) { app.hide_invoiced_check()->setChecked(false); }

  TempSettings settings;
  ScriptedPrompter prompter;
  // Atomic, so that a test can poll the count while a fetch raises it from another thread without
  // a data race.
  std::atomic<int> fetches{0};
  std::optional<std::string> remote_version;
  std::vector<QString> opened;
  std::vector<db::BeklemeRow> db_rows;
  bool db_fails = false;
  std::string db_error = "sunucuya bağlanılamadı";
};

// A valid file that names no source for the pending list: invoicing is on, but the app still has
// only demo rows to show.
const char* kInvoiceOnlySettings = R"({"invoice": {"enabled": true}})";

TEST_F(MainWindowTest, NoSettingsFileShowsDemoRowsAndOpensSettings) {
  int settings_opened = 0;
  QorvelApp app(deps());
  // Replacing the handler after construction is early enough, because the request to open the
  // settings is still queued; it reaches the counter in the wait at the end.
  app.commands().set(CommandId::open_settings, [&] { ++settings_opened; });
  EXPECT_EQ(app.windowTitle(), "Qorvel v0.5.45");
  EXPECT_TRUE(app.demo_mode());
  EXPECT_TRUE(app.demo_check()->isChecked());
  const QString folder = QString::fromStdString(settings.settings_file().parent_path().string());
  EXPECT_EQ(status(app), "db.settings.json bulunamadı: " + folder);
  EXPECT_EQ(app.status_tone(), Tone::warning);

  // The invoiced demo record is hidden at start.
  ASSERT_EQ(row_count(app), 2);
  // The hidden record 10041 lies between these two, which is why it turns up at index 1 once all
  // rows are shown.
  EXPECT_EQ(cell(app, 0, 1), "10042");
  EXPECT_EQ(cell(app, 1, 1), "10038");
  EXPECT_EQ(app.filter_label()->text(), "Gösterilen: 2  ·  Gizli (aktarılmış): 1");
  show_all_rows(app);
  ASSERT_EQ(row_count(app), 3);
  EXPECT_EQ(app.filter_label()->text(), "Toplam: 3");
  // The whole row as displayed, column by column from the tick box to the transfer state. Amounts
  // use a dot for thousands and a comma for decimals.
  const QStringList want{"☐", "10041", "Paket Servis #88", "AK02150", "Demo Cari Ltd.",
                         "1.240,50", "MANISA", "aktarıldı · EASF14280"};
  for (int c = 0; c < want.size(); ++c) EXPECT_EQ(cell(app, 1, c), want[c]) << c;
  EXPECT_EQ(cell(app, 0, 5), "857,00");
  EXPECT_EQ(cell(app, 2, 7), "aktarılmadı");
  EXPECT_FALSE(app.demo_banner()->isHidden());
  EXPECT_EQ(app.demo_banner()->text(), "Örnek kayıtlar — mağaza verisi değil");

  EXPECT_TRUE(wait_until([&] { return settings_opened == 1; }));
}

// The demo banner as drawn: its fill is the palette's warning shade and its
// text reads on it at 4.5:1 or more.
TEST_F(MainWindowTest, DemoBannerTextReadsOnItsFill) {
  QorvelApp app(deps());
  app.commands().set(CommandId::open_settings, [] {});
  app.show();
  QApplication::processEvents();
  ASSERT_TRUE(app.demo_banner()->isVisible());
  // The banner is judged from its pixels rather than from its style settings, so it has to be
  // visible before it is grabbed.
  const QImage shot = app.demo_banner()->grab().toImage();
  std::map<QRgb, int> counts;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y)];
  ASSERT_GT(counts.size(), 1u);  // some text is drawn
  // The fill covers more of the banner than the letters do, so the most frequent colour is taken
  // as the background.
  const auto fill = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_EQ(QColor(fill->first), color(Color::warning));
  // Smoothed letter edges give blends of text and fill with less contrast than the text itself, so
  // the highest ratio over the colours found stands for the text. The start value 1.0 is the ratio
  // of a colour to itself.
  double best = 1.0;
  for (const auto& [rgb, n] : counts) best = std::max(best, contrast_ratio(QColor(rgb), QColor(fill->first)));
  EXPECT_GE(best, 4.5);
}

// The build renders the drawn icon; the window carries it instead of the toolkit's default.
TEST_F(MainWindowTest, WindowCarriesTheProgramIcon) {
  QorvelApp app(deps());
  ASSERT_FALSE(app.windowIcon().isNull());
  // An icon that is not null can still offer no sizes, so both are checked.
  EXPECT_FALSE(app.windowIcon().availableSizes().isEmpty());
  EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(MainWindowTest, SettingsWithoutSourceShowDemoRowsWithTheSecondText) {
  settings.write_settings(kInvoiceOnlySettings);
  int settings_opened = 0;
  QorvelApp app(deps());
  app.commands().set(CommandId::open_settings, [&] { ++settings_opened; });
  EXPECT_TRUE(app.demo_mode());
  EXPECT_EQ(status(app), "Demo — db.settings.json: bekleme_source=\"sql\" veya firebird");
  EXPECT_EQ(app.status_tone(), Tone::warning);
  EXPECT_EQ(row_count(app), 2);
  EXPECT_TRUE(wait_until([&] { return settings_opened == 1; }));
}

TEST_F(MainWindowTest, UnreadableSettingsAreReportedNotShownAsDemo) {
  // The parent folder must exist before the link can be made in it. The link points to itself, so
  // a lookup ends in ELOOP instead of "not found"; a missing file would lead to demo mode, which
  // this case must not.
  std::filesystem::create_directories(settings.env.app_data);
  // A folder every lookup of which fails, even for root.
  std::filesystem::create_symlink(settings.env.app_folder(), settings.env.app_folder());
  int settings_opened = 0;
  QorvelApp app(deps());
  app.commands().set(CommandId::open_settings, [&] { ++settings_opened; });
  const QString path = QString::fromStdString(settings.settings_file().string());
  EXPECT_FALSE(app.demo_mode());
  const QString loop = QString::fromStdString(std::strerror(ELOOP));  // the system's text, in the user's language
  EXPECT_EQ(status(app), "Ayar dosyası okunamadı: " + path + " (" + loop + ")");
  EXPECT_EQ(app.status_tone(), Tone::error);
  EXPECT_EQ(row_count(app), 0);
  const auto boxes = prompter.messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, MessageKind::error);
  EXPECT_EQ(boxes[0].title, "Ayarlar");
  EXPECT_TRUE(boxes[0].text.startsWith("Ayar dosyası okunamadı:\n" + path + "\n\n" + loop));
  // A queued request to open the settings would be delivered here, so the zero that follows means
  // none was made.
  QApplication::processEvents();
  EXPECT_EQ(settings_opened, 0);
  app.commands().run(CommandId::refresh_list);  // later refreshes say the same, without a box
  EXPECT_EQ(app.status_tone(), Tone::error);
  EXPECT_EQ(prompter.messages().size(), 1u);
}

TEST_F(MainWindowTest, ListColoursFollowBranchAndProducts) {
  QorvelApp app(deps());
  show_all_rows(app);
  ASSERT_EQ(row_count(app), 3);
  auto fill = [&](int r) { return app.tree()->topLevelItem(r)->background(3).color(); };
  // Returns the brush and not its colour, because an item whose text colour was never set is
  // recognised by the style Qt::NoBrush.
  auto text = [&](int r) { return app.tree()->topLevelItem(r)->foreground(3); };
  EXPECT_EQ(fill(0), color(Color::sube_trg));
  EXPECT_EQ(fill(1), color(Color::sube_man));
  EXPECT_EQ(fill(2), color(Color::sube_trg));
  EXPECT_EQ(text(2).color(), color(Color::text_muted));  // no products
  EXPECT_EQ(text(0).style(), Qt::NoBrush);               // default text colour
}

TEST_F(MainWindowTest, TransferButtonTextFollowsSelectionAndSetting) {
  settings.write_settings(kInvoiceOnlySettings);
  QorvelApp app(deps());
  show_all_rows(app);
  QPushButton* button = app.invoice_button();
  EXPECT_EQ(button->text(), "⬆  ERP'ye aktar");
  app._select_all_filtered();
  // The count appears for the three selected rows; with a single row selected, as below, the
  // button returns to its plain text.
  EXPECT_EQ(button->text(), "⬆  Aktar (3)");
  EXPECT_TRUE(app.selection_label()->text().startsWith("Seçili: 3 · ")) << app.selection_label()->text().toStdString();
  EXPECT_EQ(cell(app, 1, 0), "☑");
  // Making a row current replaces the selection, and the tick boxes in column 0 have to follow:
  // row 0 loses its mark and row 1 keeps it.
  app.tree()->setCurrentItem(app.tree()->topLevelItem(1));  // a plain click selects one row
  EXPECT_EQ(button->text(), "⬆  ERP'ye aktar");
  EXPECT_EQ(cell(app, 0, 0), "☐");
  EXPECT_EQ(cell(app, 1, 0), "☑");
  EXPECT_EQ(app._selected_row()->blkodu, 10041);
  app._clear_selection();
  EXPECT_EQ(app.selection_label()->text(), "Seçili: 0");

  settings.write_settings(R"({"invoice": {"enabled": false}})");
  // The file was rewritten under a running app, which takes up the new setting through this call.
  app._reload_db_config();
  EXPECT_EQ(button->text(), "ERP aktarım — kapalı");
  // Switching invoicing off changes only the text; the button can still be clicked, and selecting
  // rows no longer puts a count on it.
  EXPECT_TRUE(button->isEnabled());
  app._select_all_filtered();
  EXPECT_EQ(button->text(), "ERP aktarım — kapalı");
}

TEST_F(MainWindowTest, TightScreenMaximisesAndWideScreenCentres) {
  QorvelApp tight(deps({1280, 800}));
  EXPECT_TRUE(tight.windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(tight.theme().is_compact_ui());
  EXPECT_EQ(tight.minimumSize(), QSize(720, 480));

  // Larger than the normal window of 1180 by 720 in both directions, yet still treated as tight
  // and maximised.
  QorvelApp small(deps({1440, 800}));
  EXPECT_TRUE(small.windowState() & Qt::WindowMaximized);

  QorvelApp wide(deps({1920, 1080}));
  EXPECT_FALSE(wide.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(wide.size(), QSize(1180, 720));
  // Centred on the screen: (1920 - 1180) / 2 = 370 and (1080 - 720) / 2 = 180.
  EXPECT_EQ(wide.pos(), QPoint(370, 180));
  EXPECT_EQ(wide.minimumSize(), QSize(800, 520));
}

TEST_F(MainWindowTest, MenusListTheirEntriesAndEnableOnlyExistingWindows) {
  QorvelApp app(deps());
  // Flattens a menu to its texts in order, with "-" for a separator, so one comparison covers
  // wording, order and grouping.
  auto entries = [](const QPushButton* button) {
    QStringList out;
    for (QAction* a : dropdown_menu(button)->actions()) out << (a->isSeparator() ? "-" : a->text());
    return out;
  };
  const MainToolbar& tb = app.toolbar();
  EXPECT_EQ(tb.aktarim->text(), "Aktarım  ▾");
  EXPECT_EQ(entries(tb.aktarim),
            (QStringList{"Seçilenleri aktar", "Listedekilerin tümünü aktar", "Tek fatura birleştir",
                         "-", "Seçili ürünleri aktar"}));
  EXPECT_EQ(entries(tb.arsiv), (QStringList{"Silinenler", "Aktarımlar", "Aktarım logu", "Gün sonu"}));
  EXPECT_EQ(entries(tb.sistem), (QStringList{"Ayarlar", "Kaydeden filtresi", "DB kontrol",
                                             "Sürüm notları", "Web sitesi", "Son sürümü indir"}));
  // Finds an entry by its exact text and gives nullptr when the menu has none.
  auto action = [&](const QPushButton* b, const QString& text) -> QAction* {
    for (QAction* a : dropdown_menu(b)->actions())
      if (a->text() == text) return a;
    return nullptr;
  };
  EXPECT_TRUE(action(tb.sistem, "Sürüm notları")->isEnabled());
  EXPECT_TRUE(action(tb.sistem, "Ayarlar")->isEnabled());
  EXPECT_TRUE(action(tb.sistem, "DB kontrol")->isEnabled());
  EXPECT_FALSE(action(tb.arsiv, "Silinenler")->isEnabled());
  int runs = 0;
  // The handler is exchanged after the menu was built, and triggering the entry must run the new
  // one, so entries may not hold on to the handler they started with.
  app.commands().set(CommandId::open_settings, [&] { ++runs; });
  EXPECT_TRUE(action(tb.sistem, "Ayarlar")->isEnabled());
  action(tb.sistem, "Ayarlar")->trigger();
  EXPECT_EQ(runs, 1);

  action(tb.sistem, "Web sitesi")->trigger();
  action(tb.sistem, "Son sürümü indir")->trigger();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(opened[0].endsWith("/"));
  EXPECT_TRUE(opened[1].endsWith("/downloads/Qorvel-Setup-latest.exe"));
}

TEST_F(MainWindowTest, FailingListFallsBackToDemoWithAWarning) {
  settings.write_settings(
      R"({"bekleme_filter_mode": "sube", "sql": {"enabled": true, "server": "SRV01", "database": "WOLVOX8"}})");
  // Has to be set before the app is built, since the first load creates its client in the
  // constructor.
  db_fails = true;
  QorvelApp app(deps());
  EXPECT_TRUE(app.demo_mode());
  EXPECT_TRUE(app.demo_check()->isChecked());
  EXPECT_EQ(status(app), "Bağlantı hatası — demo gösteriliyor");
  EXPECT_EQ(app.status_tone(), Tone::error);
  const auto boxes = prompter.messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, MessageKind::warning);
  EXPECT_EQ(boxes[0].title, "Bağlantı");
  // The path of the settings file stands in the middle of the text and differs between runs, so
  // the beginning and the end are compared separately.
  EXPECT_TRUE(boxes[0].text.startsWith("Bekleme listesi alınamadı (sql).\n\nAyar dosyası:\n"));
  EXPECT_TRUE(boxes[0].text.endsWith(
      "sunucuya bağlanılamadı\n\nDemo veri yüklendi. Ayarlar → DB kontrol ile deneyin."));
  EXPECT_EQ(row_count(app), 2);
  EXPECT_FALSE(app.demo_banner()->isHidden());
}

TEST_F(MainWindowTest, EngineConfigurationFaultIsNamedAndTheDemoRowsAreMarked) {
  settings.write_settings(
      R"({"bekleme_filter_mode": "sube", "firebird": {"enabled": true, "database": "/srv/WOLVOX.FDB"}})");
  db_fails = true;
  // Pairs a line from the engine with the status it must lead to. A path ending in firebird.conf,
  // for example, has to give a status naming firebird.conf, while the failed system directive is
  // reported as a fault of the lock folder.
  struct Case { std::string engine_line; QString status; };
  for (const Case& c :
       {Case{"/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins.conf: illegal line <Module = $(dir_plugins)/udr_engine>",
             "Firebird yapılandırma hatası (plugins.conf) — demo gösteriliyor"},
        Case{"/etc/firebird/3.0/firebird.conf: illegal line <x = = y>",
             "Firebird yapılandırma hatası (firebird.conf) — demo gösteriliyor"},
        Case{"operating system directive access failed\nPermission denied\n/tmp/firebird/",
             "Firebird kilit klasörü hatası — demo gösteriliyor"}}) {
    // The line is wrapped in a heading and an SQLSTATE suffix, so the app has to recognise it
    // inside a longer message.
    db_error = "Firebird veritabanı hatası:\n" + c.engine_line + " (SQLSTATE XX000)";
    // The prompter outlives each app of the loop; without clearing it, the second round would
    // count two boxes.
    prompter.clear();
    QorvelApp app(deps());
    EXPECT_EQ(status(app), c.status);
    EXPECT_EQ(app.status_tone(), Tone::error);
    const auto boxes = prompter.messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(c.engine_line))) << boxes[0].text.toStdString();
    EXPECT_FALSE(app.demo_banner()->isHidden());
    EXPECT_EQ(row_count(app), 2);
  }
}

TEST_F(MainWindowTest, ClearingDemoLoadsTheDatabaseList) {
  settings.write_settings(
      R"({"bekleme_filter_mode": "sube", "sql": {"enabled": true, "server": "SRV01", "database": "WOLVOX8", "sube_kodu": "TRG"}})");
  // Two otherwise default rows. The keys 7 and 5 set them apart from the demo records, and 7 must
  // still come first when the list is loaded again.
  db_rows.resize(2);
  db_rows[0].blkodu = 7;
  db_rows[0].sube_kodu = "TRG";
  db_rows[1].blkodu = 5;
  QorvelApp app(deps());
  EXPECT_FALSE(app.demo_mode());
  EXPECT_EQ(status(app), "DB OK · 2 kayıt · sql @ SRV01 / WOLVOX8 · ERP=SQL · mod=şube · şube=TRG · JSON");
  EXPECT_EQ(app.status_tone(), Tone::success);
  EXPECT_EQ(row_count(app), 2);
  EXPECT_TRUE(app.demo_banner()->isHidden());

  // click() goes through the same signals as a user's click, so the app's own handler switches the
  // list.
  app.demo_check()->click();  // tick: demo rows
  EXPECT_TRUE(app.demo_mode());
  EXPECT_EQ(status(app), "Demo veri gösteriliyor");
  EXPECT_EQ(cell(app, 0, 1), "10042");
  EXPECT_FALSE(app.demo_banner()->isHidden());
  // Saving settings while in demo keeps the demo rows.
  app._on_settings_changed(app.cfg(), app.dbf());
  EXPECT_EQ(cell(app, 0, 1), "10042");

  app.demo_check()->click();  // clear: the database list again
  EXPECT_FALSE(app.demo_mode());
  EXPECT_TRUE(app.demo_banner()->isHidden());
  ASSERT_EQ(row_count(app), 2);
  EXPECT_EQ(cell(app, 0, 1), "7");
  // The row at index 1 was given no branch code and shows the alternate row shade.
  EXPECT_EQ(app.tree()->topLevelItem(1)->background(1).color(), color(Color::tree_alt));
}

TEST_F(MainWindowTest, PublicBuildAnnouncesANewerVersion) {
  remote_version = "0.5.46";
  AppDeps d = deps();
  d.website_check_delay_ms = 0;
  QorvelApp app(std::move(d));
  // The announcement arrives only after the event loop has started the check and the answer has
  // come back, so the status is polled.
  EXPECT_TRUE(wait_until([&] { return status(app).startsWith("Yeni sürüm"); }));
  EXPECT_EQ(status(app), "Yeni sürüm v0.5.46 — Sistem → Son sürümü indir");
  EXPECT_EQ(app.status_tone(), Tone::warning);
  EXPECT_EQ(fetches.load(), 1);
}

TEST_F(MainWindowTest, SameVersionAnnouncesNothing) {
  // The leading "v" must not make the running version look like a different one.
  remote_version = "v0.5.45";
  AppDeps d = deps();
  d.website_check_delay_ms = 0;
  QorvelApp app(std::move(d));
  const QString before = status(app);
  // The counter rises before the app has received the answer, so events are processed once more
  // before the status is compared.
  EXPECT_TRUE(wait_until([&] { return fetches.load() == 1; }));
  QApplication::processEvents();
  EXPECT_EQ(status(app), before);
}

TEST_F(MainWindowTest, CustomerBuildNeverContactsTheWebsite) {
  remote_version = "0.9.0";
  AppDeps d = deps();
  // A display name other than "Qorvel" is what makes this a customer build.
  d.display_name = "Ormen";
  d.website_check_delay_ms = 0;
  QorvelApp app(std::move(d));
  EXPECT_EQ(app.windowTitle(), "Ormen v0.5.45");
  // Calls the check directly as well, so the refusal has to sit in the check itself and not just
  // in its timer.
  app._check_website_version();
  // There is no event to wait for when nothing should happen; twenty passes give a wrongly queued
  // fetch the chance to run.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(fetches.load(), 0);
}

TEST_F(MainWindowTest, StartUpBoxesWaitForTheShownWindow) {
  settings.write_settings(
      R"({"bekleme_filter_mode": "sube", "sql": {"enabled": true, "server": "SRV01", "database": "WOLVOX8"}})");
  db_fails = true;
  AppDeps d = deps();
  d.start_when_shown = true;
  QorvelApp app(std::move(d));
  // Shows that a running event loop alone does not start the load; only showing the window does.
  QApplication::processEvents();
  EXPECT_TRUE(prompter.messages().empty());
  app.show();
  ASSERT_TRUE(wait_until([&] { return !prompter.messages().empty(); }));
  EXPECT_TRUE(app.isVisible());
  EXPECT_EQ(prompter.messages()[0].title, "Bağlantı");
  EXPECT_TRUE(app.demo_mode());
}

TEST_F(MainWindowTest, LinksSayWhenNoBrowserStarted) {
  AppDeps d = deps();
  // Without open_url the app turns to start_browser, whose false return means that no browser
  // started.
  d.open_url = nullptr;
  std::vector<QString> tried;
  d.start_browser = [&](const QString& url) {
    tried.push_back(url);
    return false;
  };
  QorvelApp app(std::move(d));
  // Drops boxes from the start, so the one counted below belongs to the link.
  prompter.clear();
  app._open_latest_download();
  ASSERT_EQ(tried.size(), 1u);
  const auto boxes = prompter.messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, MessageKind::warning);
  EXPECT_TRUE(boxes[0].text.startsWith("Web tarayıcısı açılamadı")) << boxes[0].text.toStdString();
  EXPECT_TRUE(boxes[0].text.contains(tried[0]));
  EXPECT_EQ(app.status_tone(), Tone::warning);
}

TEST_F(MainWindowTest, PaneBalanceAndScreenshot) {
  settings.write_settings(kInvoiceOnlySettings);
  QorvelApp app(deps());
  app.show();
  // The panes have no width until the window has been laid out, and balancing has to work from
  // real sizes.
  ASSERT_TRUE(wait_until([&] { return app.splitter()->sizes().value(0) > 0 && app.isVisible(); }));
  app.balance_panes();
  const int width = app.splitter()->width();
  // 38 % at least; more, up to 64 %, when the pending list needs it for all its columns.
  const int left = app.splitter()->sizes().value(0);
  // With a splitter 1180 wide the left pane must lie between 448 and 755. The floor of 320 takes
  // over on narrow windows: at 800, 38 % would be only 304.
  EXPECT_GE(left, std::max(320, width * 38 / 100));
  EXPECT_LE(left, std::max(320, width * 64 / 100));
  show_all_rows(app);
  app._select_all_filtered();
  // Leaves two of the three rows selected, so the picture shows both states of a row.
  app.tree()->topLevelItem(2)->setSelected(false);
  app._set_status(QStringLiteral("Demo veri gösteriliyor"), Tone::warning);
  QApplication::processEvents();
  const QString path = QStringLiteral(QORVEL_TEST_BINARY_DIR "/main_window.png");
  // Only the saving is checked; the picture is not compared with another.
  EXPECT_TRUE(app.grab().save(path));
}

}  // namespace
}  // namespace qorvel::ui

/*
 * Drives the transfer and delete commands of a real application object against a pending list held
 * in memory, and checks what is invoiced, removed, archived, logged and told to the user. A
 * command reads the records again, builds drafts for the preview, and hands confirmed ones to an
 * invoice runner. That runner is either a recording fake or the real service on an embedded
 * database. The fixture's stubs read its members at call time, so a test can change the answers
 * between two runs. The order is fixed: fill the store, open the application, attach the
 * controller, select, run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QLabel>
#include <QTreeWidget>
#include <set>
#include <map>
#include <memory>
#include <sstream>

#include "support/null_bekleme_client.h"
#include "archive/silinenler.h"
#include "invoice_fixture.h"
#include "archive/transfer_log.h"
#include "qt_app.h"
#include "ui/main/app.h"
#include "ui/main/detail_controller.h"
#include "ui/main/detail_pane.h"
#include "ui/transfer/progress_dialog.h"
#include "ui/prompt/scripted_prompter.h"
#include "ui/transfer/transfer_controller.h"
#include "util/errors.h"

namespace qorvel::ui {
namespace {

using test::TempSettings;
using test::wait_until;

// One product, whose stock code S1 is also the key returned by the shortage stub, so each draft
// made from it carries a known shortage.
const char* kProducts =
    "<[ProductList]>[RecNo1]^BSTOKKODU=S1^BMIKTARI=1^BFIYATI=10</[ProductList]>";

// The pending list of one store, shared by every client the program opens.
struct Store {
  std::map<int64_t, db::BeklemeRow> rows;
  // Gives the listing order, which the map would otherwise sort by key. Keys stay here after their
  // row is erased, and the listing skips them.
  std::vector<int64_t> order;
  int64_t gone_elsewhere = 0;  // removed by another workstation after listing
  bool refuse_update = false;  // the record is locked against rewriting
  bool reads_fail = false;     // single-record reads fail (network dropped)
};

// Works directly on the shared store without a cache, so a change made through one client, or by a
// test in the middle of a run, is seen by the next read of another.
class StoreClient : public test_support::NullBeklemeClient {
 public:
  explicit StoreClient(std::shared_ptr<Store> s) : s_(std::move(s)) {}
  std::vector<db::BeklemeRow> list_bekleme(int) override {
    std::vector<db::BeklemeRow> out;
    for (int64_t k : s_->order)
      if (s_->rows.count(k)) out.push_back(s_->rows[k]);
    return out;
  }
  // Two outcomes must stay apart: an empty result means the record is gone and may be skipped,
  // while an exception means its state is unknown.
  std::optional<db::BeklemeRow> get_bekleme(int64_t k) override {
    if (s_->reads_fail) throw RuntimeError("ağ bağlantısı koptu");
    if (!s_->rows.count(k)) return std::nullopt;
    return s_->rows[k];
  }
  // Returns the number of rows changed, so 0 tells the caller that the record no longer exists.
  // The note and the general blob are written only when given; an absent value leaves the stored
  // one as it was.
  int64_t update_bekleme_dataset(int64_t k, const std::string& dataset, double toplam,
                                 const std::optional<std::string>&,
                                 const std::optional<std::string>& genel_blob,
                                 const std::optional<std::string>& fis_notu) override {
    if (s_->refuse_update) throw RuntimeError("kayıt kilitli");
    if (!s_->rows.count(k)) return 0;
    auto& r = s_->rows[k];
    r.dataset = dataset;
    r.toplam = toplam;
    if (genel_blob) r.genel_blob = genel_blob;
    if (fis_notu) r.fis_notu = *fis_notu;
    return 1;
  }
  std::optional<db::BeklemeFullRecord> get_bekleme_full(int64_t k) override {
    // The row vanishes at the moment of the full read, after the listing and any single-record
    // read have still seen it. This is how a test places a removal by another workstation inside a
    // running command.
    if (k == s_->gone_elsewhere) s_->rows.erase(k);
    if (!s_->rows.count(k)) return std::nullopt;
    const auto& r = s_->rows[k];
    return db::BeklemeFullRecord{{"BLKODU", db::Value(r.blkodu)},
                                 {"CARIKODU", db::Value(r.carikodu)},
                                 {"TOPLAM", db::Value(r.toplam)},
                                 {"DATASET", db::Value(r.dataset.value_or(""))}};
  }
  int64_t delete_bekleme(int64_t k) override { return static_cast<int64_t>(s_->rows.erase(k)); }
  bool exists_bekleme(int64_t k) override { return s_->rows.count(k) > 0; }

 private:
  std::shared_ptr<Store> s_;
};

// Belongs to the fixture rather than to a runner, because the factory may build a new runner for
// each request and the record of calls has to survive it.
struct RunnerLog {
  std::vector<std::vector<int64_t>> calls;
  std::vector<std::optional<std::string>> kasalar;
  std::set<int64_t> failing;
  std::vector<size_t> product_counts;  // of product-subset invoices
  std::string fail_message = "Stok kartı bulunamadı: S1";
  std::function<void()> after_call;  // while the run goes on
};

// All three entry points end in create_from_beklemeler(), so calls, cash boxes and failures are
// recorded in one place. A product subset additionally notes how many products it was given, which
// tells the tests whether the whole-record or the subset path was taken.
class FakeRunner : public InvoiceRunner {
 public:
  explicit FakeRunner(RunnerLog& log) : log_(log) {}
  TransferResult create_from_bekleme(const db::BeklemeRow& row,
                                     const std::optional<std::string>& kasa, bool) override {
    return create_from_beklemeler({row}, kasa, true);
  }
  TransferResult create_from_products(const db::BeklemeRow& row,
                                      const std::optional<std::string>& kasa, bool,
                                      const std::vector<parser::BeklemeProduct>& products) override {
    log_.product_counts.push_back(products.size());
    return create_from_beklemeler({row}, kasa, true);
  }
  TransferResult create_from_beklemeler(const std::vector<db::BeklemeRow>& rows,
                                        const std::optional<std::string>& kasa, bool) override {
    std::vector<int64_t> keys;
    for (const auto& r : rows) keys.push_back(r.blkodu);
    log_.calls.push_back(keys);
    log_.kasalar.push_back(kasa);
    if (log_.after_call) log_.after_call();
    // Only the first key decides, so a merged call fails when its first record is listed in
    // failing; naming a later one has no effect. The call has been recorded by then, so failed
    // attempts count as calls too.
    if (log_.failing.count(keys.front()))
      return {false, log_.fail_message, "", std::nullopt, {}};
    // The number follows the count of calls, failed ones included: the first call gives GR1, and a
    // success after one failure gives GR2.
    const std::string no = "GR" + std::to_string(log_.calls.size());
    return {true, "Fatura " + no + " oluşturuldu.", no, std::nullopt, {}};
  }

 private:
  RunnerLog& log_;
};

// The real invoice service of an embedded store behind the controller.
class ServiceRunner : public InvoiceRunner {
 public:
  explicit ServiceRunner(invoice::WolvoxInvoiceService& s) : s_(s) {}
  TransferResult create_from_bekleme(const db::BeklemeRow& row,
                                     const std::optional<std::string>& kasa, bool kapali) override {
    return of(s_.create_from_bekleme(row, kasa, kapali));
  }
  TransferResult create_from_beklemeler(const std::vector<db::BeklemeRow>& rows,
                                        const std::optional<std::string>& kasa,
                                        bool kapali) override {
    return of(s_.create_from_beklemeler(rows, kasa, kapali));
  }
  TransferResult create_from_products(const db::BeklemeRow& row,
                                      const std::optional<std::string>& kasa, bool kapali,
                                      const std::vector<parser::BeklemeProduct>& products) override {
    return of(s_.create_from_bekleme(row, kasa, kapali, products));
  }
  // Forwards the steps to the real service, which keeps this runner a plain adapter. The fake does
  // not override this and relies on the base class.
  void set_commit_steps(const invoice::CommitSteps* steps) override { s_.set_commit_steps(steps); }
  db::ErpClient* erp_client() override { return &s_.client(); }

 private:
  // Copies the service's result field by field in the order of TransferResult's members; the
  // aggregate has no names here, so a reordered struct would need this line changed as well.
  static TransferResult of(const invoice::InvoiceResult& r) {
    return {r.success, r.message, r.fatura_no, r.fatura_blkodu, r.trail};
  }
  invoice::WolvoxInvoiceService& s_;
};

class TransferTest : public ::testing::Test {
 protected:
  // The settings file must exist before open_app() reads it. It enables invoicing and the SQL
  // source; one test later expects "sql" as the backend that the controller passes on.
  void SetUp() override {
    test::qt_app();
    settings.write_settings(
        R"({"bekleme_filter_mode": "sube", "invoice": {"enabled": true},
            "sql": {"enabled": true, "server": "SRV01", "database": "WOLVOX8"}})");
    folders.app_folder = settings.env.app_data / "Qorvel";
    folders.exe_folder = settings.env.executable_dir;
  }

  // A record with products set to false has no dataset at all, and one with an invoice number
  // counts as already transferred; both are ways to make the controller skip it.
  void add(int64_t k, std::string cari, bool products = true, std::string fatura_no = {}) {
    db::BeklemeRow r;
    r.blkodu = k;
    r.carikodu = std::move(cari);
    r.fatura_no = std::move(fatura_no);
    if (products) r.dataset = kProducts;
    store->rows[k] = r;
    store->order.push_back(k);
  }

  // Record 10 with `n` of the ERP fixture's numbered products.
  void add_numbered_record(int n) {
    std::vector<invoice::testing::ProductSpec> specs;
    for (int i = 1; i <= n; ++i) specs.push_back(invoice::testing::numbered(i));
    store->rows[10] = invoice::testing::bekleme(10, "C001", specs);
    store->order.push_back(10);
  }

  // Record 7 (two known products) transferred by the real service of `env`
  // and read back from the same store.
  void transfer_through(invoice::testing::ErpEnv& env) {
    // The service has to outlive the runner that refers to it. The application is declared later
    // and so is destroyed first, and the raw pointer is cleared before the writer goes away.
    auto writer = env.service();
    service = writer.get();
    // Gives the controller a connection to read the invoice back with. Without it the client
    // factory throws, and the written rows cannot be compared.
    erp_db = &env.db;
    store->rows[7] = invoice::testing::bekleme(7, "C001", {invoice::testing::elma(2), invoice::testing::armut()});
    store->order.push_back(7);
    auto app = open_app();
    attach(*app);
    select(*app, {7});
    run(*app, CommandId::create_invoice);
    service = nullptr;
  }

  // Selects record 10; its product list once the detail pane shows all `n`.
  static QTreeWidget* show_products(QorvelApp& app, int n) {
    // The pane fills after the selection, so the tree is handed out only when it shows all n
    // products. A null result after three seconds lets the caller stop with an assertion instead
    // of touching missing rows.
    select(app, {10});
    QTreeWidget* tree = app.detail().product_tree;
    return wait_until([&] { return tree->topLevelItemCount() == n; }, 3000) ? tree : nullptr;
  }

  std::unique_ptr<QorvelApp> open_app() {
    AppDeps d = test::quiet_app_deps(settings, prompter, Extent{1920, 1080});
    // The client factory captures this copy of the pointer, not the fixture member, so an
    // application keeps its own store even when a test replaces the member with a new one.
    auto s = store;
    d.bekleme_client = [s](const config::AppConfig&, const config::DbSettingsFile&) {
      return std::make_unique<StoreClient>(s);
    };
    auto app = std::make_unique<QorvelApp>(d);
    // Invoiced records are shown, so that a test can select one and see it skipped with its
    // reason.
    app->hide_invoiced_check()->setChecked(false);
    return app;
  }

  // Wires the controller to stubs in place of dialogs and services. They capture the fixture and
  // look at answer, stock_ok, service and the rest when called, so changing a member after this
  // call affects the next run.
  TransferController* attach(QorvelApp& app) {
    TransferDeps t;
    t.folders = folders;
    t.diagnostics = &diag;
    t.run_delay_ms = 0;
    t.invoice_runner = [this](const config::AppConfig&, const ErpBackendChoice& c) {
      backend = c.erp_backend;
      if (service) return std::unique_ptr<InvoiceRunner>(new ServiceRunner(*service));
      return std::unique_ptr<InvoiceRunner>(new FakeRunner(runs));
    };
    t.erp_client = [this](const config::AppConfig&,
                          const config::DbSettingsFile&) -> std::unique_ptr<db::ErpClient> {
      // The default state is an unreachable ERP. Tests with the fake runner still complete their
      // transfers, so reading back is not a condition for a successful run.
      if (!erp_db) throw RuntimeError("ERP yok");
      const auto* fb = erp_db;
      return std::make_unique<db::FirebirdErpClient>([fb] { return fb->connect(); });
    };
    t.show_verify = [this](QWidget*, const std::vector<invoice::TransferVerifyResult>& r) {
      // Stores how many message boxes existed at this moment, which later proves whether the
      // window came before or after the summary.
      verify_shown.push_back({prompter.messages().size(), r});
    };
    t.preview = [this](QWidget*, const std::vector<InvoiceDraft>& d, const PreviewOptions& o,
                       const std::function<void(KasaSink)>&) {
      drafts = d;
      options = o;
      // Runs once the drafts are recorded and before the answer is returned, which places a change
      // between what the user saw and what is about to be invoiced.
      if (during_preview) during_preview();
      return answer;
    };
    t.shortage_keys = [] { return std::set<std::string>{"S1"}; };
    t.confirm_stock = [this](const std::vector<parser::BeklemeProduct>&, const std::vector<db::BeklemeRow>&) {
      return stock_ok;
    };
    return new TransferController(app, t);
  }

  // Column 1 of the list holds the record key. Rows not named are deselected explicitly, so a
  // selection left by an earlier step does not leak into the next; a key that is not listed is
  // silently passed over.
  static void select(QorvelApp& app, std::initializer_list<int64_t> keys) {
    for (int i = 0; i < app.tree()->topLevelItemCount(); ++i) {
      const int64_t k = app.tree()->topLevelItem(i)->text(1).toLongLong();
      app.tree()->topLevelItem(i)->setSelected(std::find(keys.begin(), keys.end(), k) != keys.end());
    }
  }

  // Runs a command and waits for the deferred run to finish.
  void run(QorvelApp& app, CommandId id) {
    const size_t before = prompter.messages().size();
    app.commands().run(id);
    wait_until([&] { return prompter.messages().size() > before; }, 3000);
  }

  std::vector<archive::TransferLogEntry> logs() const {
    return archive::TransferLog(folders).list_logs();
  }
  size_t archived() const { return archive::DeletedArchive(folders).list_records().size(); }

  TempSettings settings;
  ScriptedPrompter prompter;
  std::shared_ptr<Store> store = std::make_shared<Store>();
  archive::RecordFolders folders;
  std::ostringstream diag;
  RunnerLog runs;
  std::string backend;
  std::vector<InvoiceDraft> drafts;
  PreviewOptions options;
  // The values are the confirmation, the closed flag and the cash box. With the flag false, no
  // cash box reaches the runner even if one is named.
  InvoicePreviewResult answer{true, true, "MERKEZ KASA"};
  std::function<void()> during_preview;  // another workstation at work while the preview is open
  bool stock_ok = true;
  invoice::WolvoxInvoiceService* service = nullptr;
  const qorvel::testing::FbTestDb* erp_db = nullptr;  // read-back store; none: no ERP client
  // Each verification window with the number of boxes shown before it.
  std::vector<std::pair<size_t, std::vector<invoice::TransferVerifyResult>>> verify_shown;
};

// Record 1 already has an invoice number and record 3 has no products, so only record 2 reaches
// the preview. The counts are kept apart: 1/1 refers to attempted transfers, and the two skipped
// ones get their own lines.
TEST_F(TransferTest, InvoicedAndEmptyRecordsAreSkippedWithTheirReasons) {
  add(1, "AK01", true, "GR0009");
  add(2, "AK01");
  add(3, "AK01", false);
  auto app = open_app();
  attach(*app);
  select(*app, {1, 2, 3});
  run(*app, CommandId::create_invoice);

  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].row.blkodu, 2);
  EXPECT_TRUE(drafts[0].full_transfer);
  EXPECT_EQ(drafts[0].shortage_keys, std::set<std::string>{"S1"});
  EXPECT_EQ(options.default_kasa, "MERKEZ KASA");
  EXPECT_EQ(backend, "sql");
  const auto box = prompter.messages().back();
  EXPECT_EQ(box.title, "Sonuç");
  EXPECT_TRUE(box.text.startsWith("ERP aktarım: 1/1 başarılı.\nBeklemeden silinen: 1/1\nAtlanan: 2\n"
                                  "• BLKODU 1: zaten aktarılmış\n• BLKODU 3: DATASET ürün yok"))
      << box.text.toStdString();
  EXPECT_EQ(store->rows.count(2), 0u);
  EXPECT_EQ(archived(), 1u);
  ASSERT_EQ(logs().size(), 1u);
  EXPECT_EQ(logs()[0].status, "ok");
  EXPECT_EQ(logs()[0].fatura_no, "GR1");
}

TEST_F(TransferTest, RecordRemovedElsewhereBeforeTheRunIsSkippedNotInvoiced) {
  add(1, "AK01");
  add(2, "AK01");
  auto app = open_app();
  attach(*app);
  select(*app, {1, 2});
  // The list still shows and selects the record, so only the fresh read before the draft can
  // notice that it is gone.
  store->rows.erase(2);  // another workstation took it after the list was read
  run(*app, CommandId::create_invoice);
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].row.blkodu, 1);
  EXPECT_EQ(runs.calls, (std::vector<std::vector<int64_t>>{{1}}));
  EXPECT_TRUE(prompter.messages().back().text.startsWith(
      "ERP aktarım: 1/1 başarılı.\nBeklemeden silinen: 1/1\nAtlanan: 1\n• BLKODU 2: kayıt bulunamadı"))
      << prompter.messages().back().text.toStdString();
}

TEST_F(TransferTest, RecordThatCannotBeReadAgainIsNotInvoicedFromTheList) {
  add(1, "AK01");
  auto app = open_app();
  attach(*app);
  select(*app, {1});
  store->reads_fail = true;  // the list may hold a cut product list: never invoice from it
  app->commands().run(CommandId::create_invoice);
  const auto box = prompter.messages().back();
  EXPECT_EQ(box.kind, MessageKind::error);
  // The failure is reported while the draft is being built, before the preview opens and before
  // the runner is asked, so the store keeps its record.
  EXPECT_EQ(box.text, "Fatura taslağı açılamadı:\nağ bağlantısı koptu");
  EXPECT_TRUE(drafts.empty());
  EXPECT_TRUE(runs.calls.empty());
  EXPECT_EQ(store->rows.size(), 1u);
}

TEST_F(TransferTest, OpenTransferPassesNoCashBoxClosedPassesTheChosenOne) {
  add(1, "AK01");
  add(2, "AK01");
  auto app = open_app();
  attach(*app);
  select(*app, {1});
  run(*app, CommandId::create_invoice);
  // The cash box is still named here, so the empty value recorded for the second call comes from
  // the open transfer and not from a missing name.
  answer = {true, false, "MERKEZ KASA"};
  select(*app, {2});
  run(*app, CommandId::create_invoice);
  ASSERT_EQ(runs.kasalar.size(), 2u);
  EXPECT_EQ(runs.kasalar[0], std::optional<std::string>("MERKEZ KASA"));
  EXPECT_EQ(runs.kasalar[1], std::nullopt);
  EXPECT_TRUE(store->rows.empty());
  EXPECT_EQ(archived(), 2u);
}

TEST_F(TransferTest, MergedRunWritesOneInvoiceForOneCustomer) {
  for (int64_t k : {4, 5, 6}) add(k, "AK01");
  auto app = open_app();
  attach(*app);
  select(*app, {});
  run(*app, CommandId::create_invoice_single);  // nothing selected: every shown record
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].products.size(), 3u);
  EXPECT_EQ(drafts[0].merge_note, "3 bekleme birleşik · #4, #5, #6");
  // One call carrying all three keys in list order is what makes it one invoice. The log still
  // gets an entry per record, each with the same invoice number, so any of them can be traced
  // later.
  ASSERT_EQ(runs.calls.size(), 1u);
  EXPECT_EQ(runs.calls[0], (std::vector<int64_t>{4, 5, 6}));
  EXPECT_EQ(prompter.messages().back().text,
            "Fatura GR1 oluşturuldu.\nBeklemeden silinen: 3/3");
  const auto entries = logs();
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& e : entries) EXPECT_EQ(e.fatura_no, "GR1");
  EXPECT_TRUE(store->rows.empty());
}

// The codes are listed in sorted order although AK02 comes first in the list, and the record with
// a blank code adds no entry to them.
TEST_F(TransferTest, MergeOfTwoCustomersIsRefusedWithTheCodes) {
  add(1, "AK02");
  add(2, "AK01");
  add(3, "");
  auto app = open_app();
  attach(*app);
  select(*app, {1, 2, 3});
  app->commands().run(CommandId::create_invoice_single);
  const auto box = prompter.messages().back();
  EXPECT_EQ(box.kind, MessageKind::error);
  EXPECT_EQ(box.title, "Tek fatura");
  EXPECT_EQ(box.text, "Tek fatura için tüm kayıtların aynı cari kodu olması gerekir.\n"
                      "Bulunan cariler: AK01, AK02");
  EXPECT_TRUE(drafts.empty());
  EXPECT_EQ(store->rows.size(), 3u);
}

// Deletions are counted against successful transfers, hence 2/2 beside 2/3. The failed record is
// the one that stays pending, while all three attempts are logged.
TEST_F(TransferTest, FailingRecordIsLoggedAndListedWhileOthersGoOn) {
  add(1, "AK01");
  add(2, "AK01");
  add(3, "AK01");
  runs.failing = {2};
  auto app = open_app();
  attach(*app);
  select(*app, {1, 2, 3});
  run(*app, CommandId::create_invoice);
  EXPECT_EQ(runs.calls.size(), 3u);
  const auto box = prompter.messages().back();
  EXPECT_EQ(box.kind, MessageKind::error);
  EXPECT_TRUE(box.text.startsWith("ERP aktarım: 2/3 başarılı.\nBeklemeden silinen: 2/2\n\n"
                                  "Hatalar:\n\nBLKODU 2: Stok kartı bulunamadı: S1"))
      << box.text.toStdString();
  EXPECT_EQ(store->rows.count(2), 1u);
  EXPECT_EQ(store->rows.size(), 1u);
  int failed = 0;
  for (const auto& e : logs()) failed += e.is_failed() && e.bekleme_blkodu == 2;
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(logs().size(), 3u);
}

TEST_F(TransferTest, SevenFailuresListSixAndOpenTheScrollingWindow) {
  for (int64_t k = 1; k <= 7; ++k) {
    add(k, "AK01");
    runs.failing.insert(k);
  }
  // The padding lengthens each error line, so that even the six listed ones make a long summary.
  runs.fail_message = "Stok kartı bulunamadı: S1 — " + std::string(60, '.');
  auto app = open_app();
  auto* ctl = attach(*app);
  app->commands().run(CommandId::create_invoice_bulk);
  // The result appears in its own window here, so waiting for a message box would run into the
  // timeout. Nothing was selected, and the bulk command took all seven records shown.
  ASSERT_TRUE(wait_until([&] { return ctl->result_window() != nullptr; }, 3000));
  const std::string& s = ctl->last_summary();
  EXPECT_NE(s.find("BLKODU 6: " + runs.fail_message + "\n\n… (+1 hata daha — Aktarım logu menüsünden tümü)"),
            std::string::npos) << s;
  EXPECT_EQ(s.find("BLKODU 7:"), std::string::npos);
  EXPECT_EQ(store->rows.size(), 7u);
  EXPECT_EQ(logs().size(), 7u);
}

TEST_F(TransferTest, DecliningTheStockWarningOrThePreviewWritesNothing) {
  add(1, "AK01");
  auto app = open_app();
  attach(*app);
  select(*app, {1});
  stock_ok = false;
  const size_t boxes = prompter.messages().size();
  app->commands().run(CommandId::create_invoice);
  // The run is started with a delay of 0 ms, so the events are handled before anything is checked.
  // Otherwise a run that was only queued would look like one that was declined.
  QApplication::processEvents();
  answer.confirmed = false;
  stock_ok = true;
  app->commands().run(CommandId::create_invoice);
  QApplication::processEvents();
  EXPECT_TRUE(runs.calls.empty());
  EXPECT_EQ(prompter.messages().size(), boxes);
  EXPECT_EQ(store->rows.size(), 1u);
  EXPECT_TRUE(logs().empty());
}

// Found on the draft's own values, so shown even when the ERP cannot be reached.
TEST_F(TransferTest, ValuesNoInvoiceCanHoldAndNegativeQuantitiesAreShownOnTheDraft) {
  store->rows[11] = invoice::testing::bekleme(11, "C001", {invoice::testing::elma(1e308, 60), invoice::testing::armut(-2)});
  store->order.push_back(11);
  // Only the draft matters here, so the preview is declined and the runner must not be called. The
  // warnings follow the order of the product lines: the first says the transfer is impossible, the
  // second only points out the negative quantity.
  answer.confirmed = false;
  auto app = open_app();
  attach(*app);
  select(*app, {11});
  app->commands().run(CommandId::create_invoice);
  ASSERT_TRUE(wait_until([&] { return !drafts.empty(); }, 3000));
  EXPECT_EQ(drafts[0].warnings,
            (std::vector<std::string>{
                "Aktarılamaz — Satır 1 (Elma): miktar 1e+308 ERP sütununun tutabileceğinden büyük.",
                "Satır 2 (Armut): miktar negatif (-2)."}));
  EXPECT_TRUE(runs.calls.empty());
}

TEST_F(TransferTest, DeletingARecordRemovedElsewhereStillCounts) {
  add(1, "AK01");
  add(2, "AK01");
  auto app = open_app();
  attach(*app);
  select(*app, {1, 2});
  // The record disappears when its full copy is read for the archive. It counts as deleted because
  // it is gone from the list as requested, but there was nothing left to copy, so the archive
  // holds one record and not two.
  store->gone_elsewhere = 2;
  prompter.yes_no_answers = {true};
  app->commands().run(CommandId::delete_selected);
  const auto box = prompter.messages().back();
  EXPECT_EQ(box.title, "Silindi");
  EXPECT_EQ(box.text, "Silinen: 2/2");
  EXPECT_TRUE(store->rows.empty());
  EXPECT_EQ(archived(), 1u);
}

TEST_F(TransferTest, DeleteKeepsARecordWhoseArchiveCopyFails) {
  add(1, "AK01");
  auto app = open_app();
  attach(*app);
  // A file where the archive folder belongs: the copy cannot be written.
  std::filesystem::create_directories(folders.app_folder);
  // A directory cannot be created where a plain file of the same name exists, so each attempt to
  // archive fails without any change to access rights.
  util::write_file(folders.app_folder / archive::ARCHIVE_DIRNAME, "x");
  select(*app, {1});
  prompter.yes_no_answers = {true};
  app->commands().run(CommandId::delete_selected);
  const auto box = prompter.messages().back();
  EXPECT_TRUE(box.text.startsWith("Silinen: 0/1\n\nBLKODU 1: arşivlenemedi")) << box.text.toStdString();
  EXPECT_EQ(store->rows.size(), 1u);

  // A transfer keeps it too, and says so: nothing leaves the list without its
  // copy (the check for an existing invoice keeps it from a second one).
  select(*app, {1});
  run(*app, CommandId::create_invoice);
  EXPECT_EQ(store->rows.size(), 1u);
  EXPECT_NE(prompter.messages().back().text.indexOf("BLKODU 1: aktarıldı ama beklemeden arşivlenemedi"), -1)
      << prompter.messages().back().text.toStdString();
  EXPECT_NE(diag.str().find("Arşiv hatası BLKODU=1: "), std::string::npos);
}

// Runs the real service on an embedded database: record 7 as a closed transfer, then 8 and 9 as
// open ones. Record 9 names a product without a stock card, which must not keep 8 from being
// written.
TEST_F(TransferTest, ClosedAndOpenTransfersWriteTheErpRowsAndLeaveTheList) {
  using namespace invoice::testing;
  ErpEnv env;
  auto writer = env.service();
  service = writer.get();
  for (int64_t k : {7, 8}) {
    store->rows[k] = bekleme(k, "C001", {elma(2), armut()});
    store->order.push_back(k);
  }
  store->rows[9] = bekleme(9, "C001", {ProductSpec{"ZZ-999", "", "Kartı yok", 1, 20, 10, 10}});
  store->order.push_back(9);
  auto app = open_app();
  attach(*app);
  select(*app, {7});
  run(*app, CommandId::create_invoice);
  answer = {true, false, ""};
  select(*app, {8, 9});
  run(*app, CommandId::create_invoice);

  // Two invoices of two products each give four invoice lines and four stock moves. The closed one
  // adds a debit, a collection and a cash entry, and the open one adds just a debit, which makes 3
  // and 1.
  EXPECT_EQ(env.count("FATURA"), 2);
  EXPECT_EQ(env.count("FATURAHR"), 4);
  EXPECT_EQ(env.count("STOKHR"), 4);
  EXPECT_EQ(env.count("CARIHR"), 3);  // debit and collection, then the open debit
  EXPECT_EQ(env.count("KASAHR"), 1);
  EXPECT_EQ(store->rows.count(7) + store->rows.count(8), 0u);
  EXPECT_EQ(store->rows.count(9), 1u);  // no stock card: nothing written, still pending
  EXPECT_EQ(archived(), 2u);
  const auto box = prompter.messages().back();
  EXPECT_TRUE(box.text.startsWith("ERP aktarım: 1/2 başarılı.\nBeklemeden silinen: 1/1\n\nHatalar:\n\nBLKODU 9: "))
      << box.text.toStdString();
  int failed = 0;
  for (const auto& e : logs()) failed += e.is_failed();
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(logs().size(), 3u);
}

TEST_F(TransferTest, ChosenProductsAreInvoicedAndTheRestStaysOnTheSameRecord) {
  add_numbered_record(5);
  const double full_total = store->rows[10].toplam;
  auto app = open_app();
  attach(*app);
  QTreeWidget* products = show_products(*app, 5);
  ASSERT_NE(products, nullptr);
  // Two of the five products are chosen, not next to each other, so 5 - 2 = 3 must remain. The
  // draft announces that number before the transfer, and the rewritten dataset has to agree with
  // it afterwards.
  products->topLevelItem(1)->setSelected(true);
  products->topLevelItem(3)->setSelected(true);
  run(*app, CommandId::create_invoice_selected_products);

  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_FALSE(drafts[0].full_transfer);
  EXPECT_EQ(drafts[0].remaining_count, 3);
  EXPECT_EQ(runs.product_counts, std::vector<size_t>{2});
  ASSERT_EQ(store->rows.count(10), 1u);
  const auto left = parser::parse_dataset(store->rows[10].dataset);
  ASSERT_EQ(left.size(), 3u);
  // The total is lowered together with the dataset; keeping the old one would leave the pending
  // record claiming products that are already invoiced.
  EXPECT_LT(store->rows[10].toplam, full_total);
  EXPECT_EQ(app->status_tone(), Tone::success) << prompter.messages().back().text.toStdString();
  ASSERT_TRUE(app->_selected_row().has_value());
  EXPECT_EQ(app->_selected_row()->blkodu, 10);
  // The record stays selected, but its product list is filled again after the run, so the test
  // waits for the three remaining rows.
  EXPECT_TRUE(wait_until([&] { return products->topLevelItemCount() == 3; }, 3000));
  ASSERT_EQ(logs().size(), 1u);
  EXPECT_EQ(logs()[0].status, "ok");
}

TEST_F(TransferTest, ChoosingEveryProductTransfersTheWholeRecord) {
  add_numbered_record(3);
  auto app = open_app();
  attach(*app);
  QTreeWidget* products = show_products(*app, 3);
  ASSERT_NE(products, nullptr);
  app->detail_controller().select_all_products();
  run(*app, CommandId::create_invoice_selected_products);

  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_TRUE(drafts[0].full_transfer);
  // No subset call was made: choosing all the products takes the whole-record path, which archives
  // and removes the record instead of leaving an empty one in the list.
  EXPECT_TRUE(runs.product_counts.empty());
  EXPECT_EQ(runs.calls.size(), 1u);
  EXPECT_EQ(store->rows.count(10), 0u);
  EXPECT_EQ(archived(), 1u);
}

TEST_F(TransferTest, AlteredStockMoveOpensTheVerificationWindowBeforeTheSummary) {
  invoice::testing::ErpEnv env;
  {
    // Another program on the store doubling every stock-out as it is written.
    auto con = env.connect();
    con->execute("CREATE TRIGGER TEST_STOKHR_BOZ FOR STOKHR BEFORE INSERT AS "
                 "BEGIN NEW.KPB_CMIK = COALESCE(NEW.KPB_CMIK, 0) * 2; END");
    // The trigger must be committed before the service writes through its own connection, and the
    // inner block ends this connection before the transfer starts.
    con->commit();
  }
  transfer_through(env);

  ASSERT_EQ(verify_shown.size(), 1u);
  const auto& [boxes_before, results] = verify_shown[0];
  // The recorded count is smaller than the final one, so at least one box followed the
  // verification window.
  EXPECT_LT(boxes_before, prompter.messages().size());  // the summary comes after the window
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].ok);
  bool stock_fault = false;
  for (const auto& c : results[0].checks)
    stock_fault |= !c.ok && c.name == "Stok çıkış miktarı (KPB_CMIK)";
  EXPECT_TRUE(stock_fault);
  const std::string summary = prompter.messages().back().text.toStdString();
  EXPECT_NE(summary.find(results[0].fatura_no + ": "), std::string::npos) << summary;
  EXPECT_NE(summary.find("uyumsuzluk"), std::string::npos) << summary;
  EXPECT_EQ(store->rows.count(7), 0u);  // the invoice stands; the record is archived as usual
}

// The counterpart of the altered store: the same transfer is read back and agrees, so no window
// opens and the summary states the agreement in words.
TEST_F(TransferTest, ConsistentInvoiceOpensNoVerificationWindow) {
  invoice::testing::ErpEnv env;
  transfer_through(env);
  EXPECT_TRUE(verify_shown.empty());
  EXPECT_NE(prompter.messages().back().text.toStdString().find("Wolvox kaydı tutarlı"), std::string::npos)
      << prompter.messages().back().text.toStdString();
}

TEST_F(TransferTest, FailingMergedRunLogsEveryRecordAndKeepsThemAll) {
  for (int64_t k : {4, 5, 6}) add(k, "AK01");
  // The fake looks at the first key of a call, and 4 is the first of the merged three, so the
  // whole call fails.
  runs.failing = {4};
  auto app = open_app();
  attach(*app);
  select(*app, {4, 5, 6});
  run(*app, CommandId::create_invoice_single);
  const auto box = prompter.messages().back();
  EXPECT_EQ(box.kind, MessageKind::error);
  EXPECT_EQ(box.title, "Tek fatura");
  EXPECT_EQ(box.text.toStdString(), runs.fail_message);
  EXPECT_EQ(app->status_tone(), Tone::error);
  EXPECT_EQ(store->rows.size(), 3u);
  EXPECT_EQ(archived(), 0u);
  // A merged invoice succeeds or fails as a whole, so each of the three records needs its own
  // failed entry, and none may be archived or removed.
  const auto entries = logs();
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& e : entries) EXPECT_TRUE(e.is_failed()) << e.bekleme_blkodu;
  EXPECT_TRUE(verify_shown.empty());
}

TEST_F(TransferTest, FailingProductSubsetLeavesTheRecordAsItWas) {
  add_numbered_record(3);
  // A copy, not a reference, so that the later comparison would notice any rewrite of the stored
  // record.
  const db::BeklemeRow before = store->rows[10];
  runs.failing = {10};
  auto app = open_app();
  attach(*app);
  QTreeWidget* products = show_products(*app, 3);
  ASSERT_NE(products, nullptr);
  products->topLevelItem(0)->setSelected(true);
  run(*app, CommandId::create_invoice_selected_products);

  const auto box = prompter.messages().back();
  EXPECT_EQ(box.kind, MessageKind::error);
  EXPECT_EQ(box.text.toStdString(), runs.fail_message);
  ASSERT_EQ(store->rows.count(10), 1u);
  EXPECT_EQ(store->rows[10].dataset, before.dataset);
  EXPECT_EQ(store->rows[10].toplam, before.toplam);
  EXPECT_EQ(archived(), 0u);
  ASSERT_EQ(logs().size(), 1u);
  EXPECT_TRUE(logs()[0].is_failed());
}

// The record changed while the preview was open: nothing is invoiced, and the
// list and the detail pane show the record as it now stands.
TEST_F(TransferTest, SubsetRefusedForAChangedRecordShowsTheRecordAsItNowStands) {
  add_numbered_record(3);
  auto app = open_app();
  attach(*app);
  QTreeWidget* products = show_products(*app, 3);
  ASSERT_NE(products, nullptr);
  products->topLevelItem(0)->setSelected(true);
  // The record goes from three products to two after the draft was built. Invoicing the old choice
  // and writing back the old remainder would overwrite what the other workstation stored.
  during_preview = [this] {
    store->rows[10] = invoice::testing::bekleme(10, "C001", {invoice::testing::numbered(1), invoice::testing::numbered(2)});
  };
  run(*app, CommandId::create_invoice_selected_products);

  EXPECT_TRUE(runs.product_counts.empty());
  EXPECT_NE(prompter.messages().back().text.toStdString().find("önizlemeden sonra değişti"), std::string::npos)
      << prompter.messages().back().text.toStdString();
  EXPECT_EQ(app->status_tone(), Tone::error);
  ASSERT_TRUE(app->_selected_row().has_value());
  EXPECT_EQ(app->_selected_row()->blkodu, 10);
  EXPECT_DOUBLE_EQ(app->_selected_row()->toplam, store->rows[10].toplam);
  EXPECT_TRUE(wait_until([&] { return products->topLevelItemCount() == 2; }, 3000))
      << products->topLevelItemCount();
}

TEST_F(TransferTest, RefusedRewriteKeepsTheInvoiceAndReselectsTheUnchangedRecord) {
  add_numbered_record(3);
  const std::string before = store->rows[10].dataset.value_or("");
  // The runner still succeeds, so the invoice is made first and only the following rewrite of the
  // remaining products is refused.
  store->refuse_update = true;
  auto app = open_app();
  attach(*app);
  QTreeWidget* products = show_products(*app, 3);
  ASSERT_NE(products, nullptr);
  products->topLevelItem(0)->setSelected(true);
  run(*app, CommandId::create_invoice_selected_products);

  EXPECT_EQ(runs.product_counts, std::vector<size_t>{1});
  const auto box = prompter.messages().back();
  EXPECT_EQ(box.kind, MessageKind::error);
  EXPECT_EQ(box.title, "Seçili ürün aktarımı");
  // The message names the invoice before the error, since the user has to know that it exists
  // although the record still shows all its products.
  EXPECT_TRUE(box.text.startsWith("Fatura GR1 oluşturuldu.\nKalan ürünler UPDATE başarısız (SqlServer): "
                                  "kayıt kilitli")) << box.text.toStdString();
  ASSERT_EQ(store->rows.count(10), 1u);
  EXPECT_EQ(store->rows[10].dataset.value_or(""), before);
  ASSERT_TRUE(app->_selected_row().has_value());
  EXPECT_EQ(app->_selected_row()->blkodu, 10);
  ASSERT_EQ(logs().size(), 1u);
  EXPECT_EQ(logs()[0].status, "ok");  // the invoice exists; only the rewrite failed
}

TEST_F(TransferTest, DurdurStopsTheRunBetweenRecordsAndTheStatusSaysSo) {
  for (int64_t k = 1; k <= 3; ++k) add(k, "AK01");
  auto app = open_app();
  auto* ctl = attach(*app);
  select(*app, {1, 2, 3});
  // Called inside the first record's transfer, so the click is waiting in the event queue when
  // that call returns. It takes effect before record 2 starts, and record 1 is finished and
  // removed normally.
  runs.after_call = [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* p = qobject_cast<ProgressDialog*>(w);
      if (!p || !p->isVisible() || !p->stop_button()->isVisible()) continue;
      // A real click, queued as the window system would deliver it.
      QPushButton* b = p->stop_button();
      const QPointF at = QRectF(b->rect()).center();
      // A button click needs a press and a release on the same spot. Posted events must be created
      // with new, because the event queue takes ownership and deletes them after delivery.
      for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(b, new QMouseEvent(type, at, b->mapToGlobal(at), Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
    }
  };
  run(*app, CommandId::create_invoice);
  EXPECT_EQ(runs.calls, (std::vector<std::vector<int64_t>>{{1}}));
  EXPECT_EQ(store->rows.count(1), 0u);
  EXPECT_EQ(store->rows.count(2) + store->rows.count(3), 2u);
  // The records that were not started are reported by the first key and their number, and they are
  // neither failures nor skipped ones.
  EXPECT_NE(ctl->last_summary().find("Durduruldu: BLKODU 2 ve sonrası (2 kayıt) başlatılmadı"), std::string::npos);
  EXPECT_EQ(app->status_label()->text(), "1/3 aktarıldı · durduruldu, 2 başlatılmadı");
  EXPECT_EQ(app->status_tone(), Tone::warning);
}

// The tone follows the share of failures: none gives success, some a warning, all an error.
// Refreshing the list after the run must not replace this line with its own status text.
TEST_F(TransferTest, StatusLineAfterARunKeepsItsOutcomeOverTheRefreshedList) {
  struct Case {
    std::set<int64_t> failing;
    const char* status;
    Tone tone;
  };
  for (const Case& c : {Case{{}, "3/3 aktarıldı", Tone::success}, Case{{2}, "2/3 aktarıldı · 1 hata", Tone::warning},
                        Case{{1, 2, 3}, "0/3 aktarıldı · 3 hata", Tone::error}}) {
    // Each case gets a new store and an empty log of calls, since records left over by the
    // previous case would change the counts.
    store = std::make_shared<Store>();
    runs = RunnerLog{};
    for (int64_t k = 1; k <= 3; ++k) add(k, "AK01");
    runs.failing = c.failing;
    auto app = open_app();
    attach(*app);
    select(*app, {1, 2, 3});
    run(*app, CommandId::create_invoice);
    EXPECT_EQ(app->status_label()->text(), c.status);
    EXPECT_EQ(app->status_tone(), c.tone) << c.status;
    // The list was read again before the box: only the failed records remain.
    EXPECT_EQ(app->tree()->topLevelItemCount(), static_cast<int>(c.failing.size())) << c.status;
  }
}

TEST_F(TransferTest, ProgressWindowCountsAtLeastOneStep) {
  auto app = open_app();
  // A total of 0 is raised to 1, so the counter never reads "0 / 0" and the progress bar has a
  // range to fill.
  auto* p = new ProgressDialog(app->theme(), app.get(), "ERP aktarım", 0);
  EXPECT_EQ(p->counter_text(), "0 / 1");
  EXPECT_EQ(p->message_text(), "Hazırlanıyor…");
  p->update(1, "Tamam: BLKODU 4");
  EXPECT_EQ(p->counter_text(), "1 / 1");
  // close() reports a refusal by returning false. The run itself ends the window through
  // close_run(), so the owner of a run has to call that when it is done.
  EXPECT_FALSE(p->close());  // the user cannot close it
  p->close_run();
}

}  // namespace
}  // namespace qorvel::ui

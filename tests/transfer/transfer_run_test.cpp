// Transfers on a real embedded store where something else happens at the
// same time: another connection takes or changes the record, a second
// workstation transfers the same records, the removal fails after the
// commit, the sale is already on an invoice, the disk is full.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "archive/invoice_trail.h"
#include "archive/silinenler.h"
#include "transfer/draft_checks.h"
#include "transfer/journal.h"
#include "transfer_fixture.h"

namespace qorvel::transfer::testing {
namespace {

using invoice::testing::armut;
using invoice::testing::bekleme;
using invoice::testing::elma;
using invoice::testing::kiraz;

const std::optional<std::string> kKasa("MERKEZ KASA");

// The program's client whose removals fail, as when another program holds the row.
class FailingRemoval : public db::FirebirdClient {
 public:
  using db::FirebirdClient::FirebirdClient;
  // Wraps the real claim so that locking, the connection, commit and rollback behave as usual and
  // the removal alone fails. The failure therefore comes late, with the row already locked.
  std::unique_ptr<db::BeklemeClaim> claim_bekleme() override {
    class Claim : public db::BeklemeClaim {
     public:
      explicit Claim(std::unique_ptr<db::BeklemeClaim> inner) : inner_(std::move(inner)) {}
      bool lock(int64_t k) override { return inner_->lock(k); }
      int64_t remove(int64_t) override { throw RuntimeError("lock conflict on no wait transaction"); }
      db::Connection* connection() override { return inner_->connection(); }
      void commit() override { inner_->commit(); }
      void rollback() override { inner_->rollback(); }

     private:
      std::unique_ptr<db::BeklemeClaim> inner_;
    };
    return std::make_unique<Claim>(db::FirebirdClient::claim_bekleme());
  }
  // The removal that goes around a claim has to fail too, or a run could still delete the record
  // this way.
  int64_t delete_bekleme(int64_t) override { throw RuntimeError("lock conflict on no wait transaction"); }
};

// The parameter is the run's shared_transaction: true writes the invoice and the removal in one
// transaction, false in two, and each TEST_P here runs both ways. `seeded` is what store.faults()
// measures the store against, so a test that takes or changes a sale outside a transfer has to
// drop it from there.
class TransferRunTest : public ::testing::TestWithParam<bool> {
 protected:
  bool shared() const { return GetParam(); }

  // Hands the rows back as they were seeded. Tests pass them to a run later as the preview the
  // clerk saw, even when the stored record has changed since.
  std::vector<db::BeklemeRow> seed(std::vector<db::BeklemeRow> rows) {
    for (const auto& r : rows) store.add(r);
    seeded.insert(seeded.end(), rows.begin(), rows.end());
    return rows;
  }

  // Each call builds a new TransferRun, so two calls share only what is in the database and the
  // local folders, as two starts of the program would.
  BatchReport batch(db::BeklemeClient& client, const std::vector<db::BeklemeRow>& rows) {
    TransferRun run(store.env(client, shared(), &diag));
    return run.batch(rows, {}, kKasa, true);
  }

  // Counts invoices, not lines: a sale with two products on one invoice gives 1. EKBILGI_1 holds
  // the sale's key as text, hence the string parameter.
  int64_t invoices_of(int64_t k) {
    return store.erp.count("FATURA", "BLKODU IN (SELECT BLFTKODU FROM FATURAHR WHERE EKBILGI_1 = ?)", {std::to_string(k)});
  }

  TransferStore store;
  std::ostringstream diag;
  std::vector<db::BeklemeRow> seeded;
};

TEST_P(TransferRunTest, RecordRemovedOrChangedDuringThePreviewIsNotInvoiced) {
  const auto rows = seed({bekleme(11, "C001", {elma()}), bekleme(12, "C001", {armut()}), bekleme(13, "C001", {kiraz()})});
  auto other = store.pending();
  other->delete_bekleme(11);  // another workstation took it
  other->update_bekleme_dataset(12, invoice::testing::dataset_of({armut(3)}), 330.0);
  // Sales 11 and 12 no longer match what was seeded: 11 went without an archive copy and 12 has
  // other products. Left in the list, both would be reported as faults of the transfer.
  seeded.erase(seeded.begin(), seeded.begin() + 2);

  auto client = store.pending();
  const BatchReport r = batch(*client, rows);
  // Only 13 still matches its preview.
  EXPECT_EQ(r.tally.ok, 1);
  EXPECT_EQ(store.erp.count("FATURA"), 1);
  EXPECT_NE(r.summary.find("BLKODU 11: kayıt artık beklemede yok; aktarılmadı"), std::string::npos) << r.summary;
  EXPECT_NE(r.summary.find("BLKODU 12: kayıt önizlemeden sonra değişti"), std::string::npos) << r.summary;
  EXPECT_TRUE(client->exists_bekleme(12));
  EXPECT_TRUE(store.faults(seeded).empty());
}

TEST_P(TransferRunTest, RemovalThatFailsAfterTheCommitNeverLeadsToASecondInvoice) {
  const auto rows = seed({bekleme(21, "C001", {elma(), armut()})});
  FailingRemoval failing(store_settings(store.files.db), "sube");
  const BatchReport first = batch(failing, rows);
  if (shared()) {
    // Invoice and removal are one transaction: neither is written.
    EXPECT_EQ(first.tally.ok, 0) << first.summary;
    EXPECT_EQ(invoices_of(21), 0);
  } else {
    // The invoice was committed on its own before the removal failed, so the record counts as
    // transferred although it is still listed.
    EXPECT_EQ(first.tally.ok, 1) << first.summary;
    EXPECT_NE(first.summary.find("BLKODU 21: aktarıldı ama beklemeden silinemedi"), std::string::npos) << first.summary;
    EXPECT_EQ(invoices_of(21), 1);
  }
  EXPECT_TRUE(failing.exists_bekleme(21));

  // The record still lists; the next run (removal working again) finishes it
  // from the journal before it could be invoiced again.
  auto client = store.pending();
  std::vector<std::string> resolved;
  RunEnv env = store.env(*client, shared(), &diag);
  // Captures what the run reports about entries left by earlier runs, which it settles before
  // touching its own rows.
  env.seams.resolved = [&](const std::vector<std::string>& lines) { resolved = lines; };
  const BatchReport second = TransferRun(env).batch(rows, {}, kKasa, true);
  // Both modes end with one invoice by different ways: separately it is the one from the first
  // run, shared it is written now, as the first run rolled everything back.
  EXPECT_EQ(invoices_of(21), 1) << second.summary;
  EXPECT_FALSE(client->exists_bekleme(21));
  // The journal entry alone removed the record here, so the batch then finds its row gone and says
  // so.
  if (!shared()) {
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_NE(resolved[0].find("BLKODU 21: fatura GR"), std::string::npos) << resolved[0];
    EXPECT_NE(second.summary.find("kayıt artık beklemede yok"), std::string::npos) << second.summary;
  }
  EXPECT_TRUE(store.faults(seeded).empty()) << store.faults(seeded).front();
}

TEST_P(TransferRunTest, SaleAlreadyOnAnInvoiceIsReportedAndFinishedOnRequest) {
  const auto rows = seed({bekleme(31, "C001", {elma()}), bekleme(32, "C001", {armut()})});
  // Invoiced by another workstation whose removal never happened.
  auto service = store.erp.service();
  // Calling the service directly writes the invoice and leaves the pending record where it is.
  const auto written = service->create_from_bekleme(rows[0], kKasa, true);
  ASSERT_TRUE(written.success) << written.message;

  auto client = store.pending();
  std::vector<std::string> asked;
  RunEnv env = store.env(*client, shared(), &diag);
  // Replaces the fixture's silent yes to record which sale was asked about, with its invoice
  // number. Sale 32 must not appear, as it is on no invoice.
  env.seams.offer_finish = [&](const db::BeklemeRow& row, const std::string& no, size_t) {
    asked.push_back(std::to_string(row.blkodu) + " " + no);
    return true;
  };
  const BatchReport r = TransferRun(env).batch(rows, {}, kKasa, true);
  // Only 32 counts as transferred; 31 was finished, not invoiced again.
  EXPECT_EQ(r.tally.ok, 1);
  EXPECT_EQ(asked, std::vector<std::string>{"31 " + written.fatura_no});
  EXPECT_NE(r.summary.find("BLKODU 31: zaten faturalı: " + written.fatura_no + " · beklemeden kaldırıldı"),
            std::string::npos)
      << r.summary;
  EXPECT_EQ(invoices_of(31), 1);
  EXPECT_FALSE(client->exists_bekleme(31));
  // One copy for each removed record: finishing 31 archives it just as transferring 32 does.
  EXPECT_EQ(archive::DeletedArchive(store.folders).list_records().size(), 2u);
}

TEST_P(TransferRunTest, StopBetweenRecordsFinishesTheRecordUnderWayAndStartsNoOther) {
  const auto rows = seed({bekleme(61, "C001", {elma()}), bekleme(62, "C001", {armut()}), bekleme(63, "C001", {kiraz()})});
  auto client = store.pending();
  RunEnv env = store.env(*client, shared(), &diag);
  int counter = 0;
  std::vector<std::string> status_vs_counter;
  env.seams.progress = [&](int done, const std::string&) { counter = done; };
  env.seams.status = [&](const std::string& text) {
    // Keeps the text from the last opening bracket, such as "(1/3)", and appends the progress
    // value at that moment. Progress has to be reported before the status: the other way round the
    // first entry would read "(1/3) 0".
    status_vs_counter.push_back(text.substr(text.rfind('(')) + " " + std::to_string(counter));
  };
  // The clerk presses "Durdur" while the first record is being written.
  env.seams.stop_requested = [&] { return invoices_of(61) == 1; };
  const BatchReport r = TransferRun(env).batch(rows, {}, kKasa, true);

  EXPECT_EQ(r.tally.ok, 1);
  EXPECT_EQ(r.tally.stopped, 2);
  EXPECT_EQ(invoices_of(62) + invoices_of(63), 0);
  EXPECT_FALSE(client->exists_bekleme(61));
  EXPECT_TRUE(client->exists_bekleme(62));
  EXPECT_TRUE(client->exists_bekleme(63));
  EXPECT_NE(r.summary.find("Durduruldu: BLKODU 62 ve sonrası (2 kayıt) başlatılmadı"), std::string::npos) << r.summary;
  EXPECT_EQ(batch_status_line(r.tally), "1/3 aktarıldı · durduruldu, 2 başlatılmadı");
  // The counter names the record the status line names.
  EXPECT_EQ(status_vs_counter, std::vector<std::string>{"(1/3) 1"});
}

TEST_P(TransferRunTest, TwoWorkstationsTransferringTheSameRecordsWriteOneInvoiceEach) {
  std::vector<db::BeklemeRow> rows;
  for (int64_t k = 41; k <= 46; ++k) rows.push_back(bekleme(k, "C001", {elma(), kiraz()}));
  seed(rows);
  auto work = [&](std::vector<db::BeklemeRow> order, std::ostream* out) {
    auto client = store.pending();
    TransferRun(store.env(*client, shared(), out)).batch(order, {}, kKasa, true);
  };
  std::ostringstream d1, d2;
  std::thread a(work, rows, &d1);
  // The second thread works from 46 down to 41 while the first goes up, so they start apart and
  // run into each other's records on the way. Each has its own client and its own stream, since an
  // ostringstream must not be written by two threads at once.
  std::thread b(work, std::vector<db::BeklemeRow>(rows.rbegin(), rows.rend()), &d2);
  a.join();
  b.join();
  for (const auto& r : rows) EXPECT_EQ(invoices_of(r.blkodu), 1) << "BLKODU " << r.blkodu;
  // Six keys, 41 to 46, so six invoices in total; this also catches an extra one that holds no
  // line of these sales.
  EXPECT_EQ(store.erp.count("FATURA"), 6);
  EXPECT_EQ(store.erp.count("BEKLEME_LISTESI"), 0);
  EXPECT_TRUE(store.faults(seeded).empty());
}

TEST_P(TransferRunTest, SecondSubsetOfTheSameProductIsRefused) {
  const auto rows = seed({bekleme(51, "C001", {elma(), armut()})});
  const auto products = parser::parse_dataset(rows[0].dataset);
  auto client = store.pending();
  TransferRun run(store.env(*client, shared(), &diag));
  const auto first = run.products_subset(rows[0], {products[0]}, products, kKasa, true, "Seçili ürün aktarımı");
  ASSERT_EQ(first.stage, SubsetReport::Stage::invoiced) << first.message;
  // A second workstation still showing the old record picks the same product.
  auto other = store.pending();
  // rows[0] still lists both products, while the stored record has only the second left. That
  // difference is what gets the request refused, before any invoice is written.
  const auto second = TransferRun(store.env(*other, shared(), &diag))
                          .products_subset(rows[0], {products[0]}, products, kKasa, true, "Seçili ürün aktarımı");
  EXPECT_EQ(second.stage, SubsetReport::Stage::not_invoiced);
  EXPECT_NE(second.message.find("önizlemeden sonra değişti"), std::string::npos) << second.message;
  EXPECT_EQ(invoices_of(51), 1);
  EXPECT_TRUE(store.faults(seeded).empty());
}

INSTANTIATE_TEST_SUITE_P(Transaction, TransferRunTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "shared" : "separate"; });

// A trail that cannot be written stops the invoice before its commit.
// Records in order take from what is on hand; the records of one invoice go or
// stay together. Elma has 5 on hand, Kiraz (C-300) none.
TEST(StockSplit, EachRecordTakesWhatTheRecordsBeforeItLeft) {
  TransferStore s;
  auto con = s.erp.connect();
  con->execute("INSERT INTO STOKHR (BLKODU, BLSTKODU, KPB_GMIK, KPB_CMIK, SILINDI) VALUES (9001, 1, 5, 0, 0)");
  con->commit();
  auto service = s.erp.service();
  const std::vector<db::BeklemeRow> rows{bekleme(1, "C001", {elma(3)}), bekleme(2, "C001", {elma(3)}),
                                         bekleme(3, "C001", {elma(2)}), bekleme(4, "C001", {kiraz(1)})};
  auto keys = [](const std::vector<db::BeklemeRow>& covered) {
    std::vector<int64_t> k;
    for (const auto& r : covered) k.push_back(r.blkodu);
    return k;
  };
  struct Case {
    std::vector<db::BeklemeRow> rows;
    bool as_one;
    std::vector<int64_t> covered;
    std::vector<std::string> short_starts;
  };
  // Separately, sale 1 takes 3 of the 5 and leaves 2; sale 2 wants 3, is short and takes nothing;
  // sale 3 gets the last 2; sale 4 finds no Kiraz. As one invoice the four need 8 Elma, so none is
  // covered and each gets a line. Sales 1 and 3 together need exactly 5, which is enough.
  for (const Case& c : {Case{rows, false, {1, 3}, {"BLKODU 2: stok yetersiz: ", "BLKODU 4: stok yetersiz: "}},
                        Case{rows, true, {}, {"BLKODU 1: ", "BLKODU 2: ", "BLKODU 3: ", "BLKODU 4: "}},
                        Case{{rows[0], rows[2]}, true, {1, 3}, {}}}) {
    const StockSplit split = split_by_stock(service->client(), *con, c.rows, c.as_one);
    EXPECT_EQ(keys(split.covered), c.covered) << c.as_one;
    // An ASSERT, because the loop below indexes short_lines by the expected count.
    ASSERT_EQ(split.short_lines.size(), c.short_starts.size()) << c.as_one;
    for (size_t i = 0; i < c.short_starts.size(); ++i)
      EXPECT_EQ(split.short_lines[i].rfind(c.short_starts[i], 0), 0u) << split.short_lines[i];
  }
  con->rollback();
}

TEST(TransferDiskFull, NothingIsInvoicedWithoutItsTrail) {
  if (::geteuid() != 0) GTEST_SKIP() << "a small filesystem needs root to mount";
  TransferStore store;
  const fs::path small = store.erp.appdata.path() / "small";
  fs::create_directories(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "tmpfs cannot be mounted here";
  const auto row = bekleme(61, "C001", {elma(), armut()});
  store.add(row);
  {
    // Fill the filesystem, leaving the folders in place.
    StoreFiles files{store.files.db, small};
    // The folders are made while there is still room, so that the run fails on writing its files
    // and not on creating their folders.
    fs::create_directories(files.folders().app_folder / "faturalar");
    fs::create_directories(files.folders().app_folder / JOURNAL_DIRNAME);
    std::string chunk(4096, 'x');
    // 64 files of 4 KiB come to 256 KiB, four times the size of the mount, so the limit is met
    // well before the loop runs out.
    for (int i = 0; i < 64; ++i) {
      FILE* f = std::fopen((small / ("fill" + std::to_string(i))).c_str(), "wb");
      if (!f) break;
      const bool full = std::fwrite(chunk.data(), 1, chunk.size(), f) < chunk.size();
      std::fclose(f);
      if (full) break;
    }
    auto client = pending_client(files);
    std::ostringstream diag;
    // The run is a temporary and is gone at the end of this statement; a file it still held open
    // under the mount would keep the unmount from succeeding.
    const BatchReport r = TransferRun(run_env(files, *client, true, &diag)).batch({row}, {}, kKasa, true);
    // These are EXPECTs so that a failed check still reaches the unmount.
    EXPECT_EQ(r.tally.ok, 0) << r.summary;
    EXPECT_NE(r.summary.find("BLKODU 61: "), std::string::npos) << r.summary;
    EXPECT_EQ(store.erp.count("FATURA"), 0);
    EXPECT_TRUE(client->exists_bekleme(61));
  }
  ::umount(small.c_str());
}

}  // namespace
}  // namespace qorvel::transfer::testing

// The journal of transfers in flight: an entry a live run holds is never
// taken by a resolution; one a run left behind is, whole.
#include <gtest/gtest.h>

#include "support/fb_test_db.h"
#include "support/small_tmpfs.h"
#include "transfer/journal.h"
#include "transfer/journal_resolve.h"
#include "util/errors.h"
#include "util/files.h"

namespace qorvel::transfer {
namespace {

TEST(TransferJournal, EntriesOfALiveRunAreLeftAloneAndLeftoversComeBackWhole) {
  qorvel::testing::TempDir dir("qorvel-journal");
  const Journal journal({dir.path(), dir.path() / "exe"});
  JournalEntry e;
  e.kind = "subset";
  e.blftkodu = 77;
  e.fatura_no = "GR0077";
  e.bekleme = {5};
  e.rec_nos = {1, 3};
  auto open = journal.begin(e);
  EXPECT_TRUE(journal.orphans().empty());  // held by this run

  JournalEntry later = open->entry();
  later.trail = dir.path() / "faturalar" / "t.json";
  open->update(later);
  open.reset();  // the run ends without finishing: a leftover

  auto left = journal.orphans();
  ASSERT_EQ(left.size(), 1u);
  const JournalEntry& got = left[0]->entry();
  EXPECT_EQ(got.kind, "subset");
  EXPECT_EQ(got.blftkodu, 77);
  EXPECT_EQ(got.fatura_no, "GR0077");
  EXPECT_EQ(got.bekleme, std::vector<int64_t>{5});
  EXPECT_EQ(got.rec_nos, (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(got.trail, later.trail);
  EXPECT_TRUE(journal.orphans().empty());  // the resolution holds it now
  left[0]->finish();
  left.clear();
  EXPECT_TRUE(journal.orphans().empty());
  EXPECT_TRUE(journal.empty());
}

// A start that cannot write its entry leaves nothing behind, however often it is tried.
TEST(TransferJournal, StartsFailingOnAFullDiskLeaveNoFiles) {
  qorvel::testing::SmallTmpfs disk("journal");
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  const Journal journal({disk.path() / "Qorvel", disk.path() / "exe"});
  JournalEntry e;
  e.blftkodu = 77;
  e.bekleme = {5};
  journal.begin(e)->finish();
  ASSERT_TRUE(disk.fill());
  for (int i = 0; i < 5; ++i) EXPECT_THROW(journal.begin(e), std::exception);
  EXPECT_TRUE(fs::is_empty(journal.folder()));
}

// A file in the journal far larger than any entry the program writes is not
// parsed at start-up (which could take seconds): it is reported and kept.
TEST(TransferJournal, AnEntryTooLargeToBeOneIsReportedUnreadAndKept) {
  qorvel::testing::TempDir dir("qorvel-journal");
  const Journal journal({dir.path(), dir.path() / "exe"});
  const fs::path big = journal.folder() / "77_1_1.json";
  const std::string bytes =
      "{\"kind\": \"full\", \"blftkodu\": 77, \"bekleme\": [5], \"pad\": \"" + std::string(kJournalFileLimit, 'x') + "\"}";
  util::write_file(big, bytes);
  ResolveEnv env;
  env.folders = {dir.path(), dir.path() / "exe"};
  env.erp_client = []() -> std::unique_ptr<db::ErpClient> { throw RuntimeError("ERP yok"); };
  EXPECT_EQ(resolve_journal(env),
            std::vector<std::string>{"Aktarım günlüğü kaydı okunamayacak kadar büyük, elle incelenmeli: " + big.string()});
  EXPECT_EQ(util::read_file(big, bytes.size()), bytes);
}

}  // namespace
}  // namespace qorvel::transfer

// The journal of transfers in flight: an entry a live run holds is never
// taken by a resolution; one a run left behind is, whole.
#include <gtest/gtest.h>

#include "support/fb_test_db.h"
#include "transfer/journal.h"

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

}  // namespace
}  // namespace qorvel::transfer

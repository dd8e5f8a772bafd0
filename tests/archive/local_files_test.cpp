// Every local record kind on a real full disk, with writers in two processes,
// file modes, symbolic links and hostile files.
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "archive/interrupted_writes.h"
#include "archive/invoice_trail.h"
#include "archive/original_snapshots.h"
#include "archive/partial_transfers.h"
#include "archive/silinenler.h"
#include "archive/transfer_log.h"
#include "archive_fixture.h"
#include "support/small_tmpfs.h"
#include "util/errors.h"

namespace qorvel::archive::testing {
namespace {

// One record kind: how to save one record and how many records it now shows.
struct Kind {
  // Doubles as the lookup key into the folder maps of later tests and as a path part, so renaming
  // a kind here means renaming it there as well.
  const char* name;
  // Input is fixed for each kind, so two calls under an unmoved clock compete for the same record
  // name.
  std::function<void(const RecordFolders&, const util::Clock&)> save;
  std::function<size_t(const RecordFolders&, const util::Clock&)> kept;
};

ArchiveRow row() { return {{"BLKODU", "77"}, {"CARIKODU", "C1"}, {"TOPLAM", "45.5"}}; }

// Counts by extension because the snapshot entry below counts files rather than parsed records. A
// missing root gives 0: the error code overload hands back an end iterator instead of throwing.
size_t xml_files(const fs::path& root) {
  size_t n = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    n += it->path().extension() == ".xml";
  return n;
}

// Order matters: later tests take the trail as front() and the history as back(). Add a new kind
// between them.
const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = {
      {"trail",
       [](const RecordFolders& f, const util::Clock& c) {
         // 98377 becomes the file name part 0098377, which the symbolic link test spells out by
         // hand.
         TrailInput in;
         in.blftkodu = 98377;
         in.bekleme_blkodu = 77;
         TrailStore(f, c).save_trail(in);
       },
       [](const RecordFolders& f, const util::Clock& c) { return TrailStore(f, c).list_trails().size(); }},
      {"archive", [](const RecordFolders& f, const util::Clock& c) { DeletedArchive(f, c).save_record(row(), "sa"); },
       [](const RecordFolders& f, const util::Clock& c) { return DeletedArchive(f, c).list_records().size(); }},
      {"snapshot",
       [](const RecordFolders& f, const util::Clock& c) { OriginalSnapshots(f, c).save_original_bekleme(row()); },
       [](const RecordFolders& f, const util::Clock&) { return xml_files(f.app_folder / ORIGINAL_DIRNAME); }},
      {"log",
       [](const RecordFolders& f, const util::Clock& c) {
         TransferLogInput in;
         in.status = "ok";
         in.bekleme_blkodu = 77;
         TransferLog(f, c).save_transfer_log(in);
       },
       [](const RecordFolders& f, const util::Clock& c) { return TransferLog(f, c).list_logs().size(); }},
      {"history",
       [](const RecordFolders& f, const util::Clock& c) {
         // Key 77 leads to 00000077.json on each save, so a second save adds an event to one file
         // where the other kinds add a file.
         PartialTransferInput in;
         in.bekleme_blkodu = 77;
         PartialHistory(f, c).save_partial_transfer(in);
       },
       [](const RecordFolders& f, const util::Clock& c) {
         return PartialHistory(f, c).load_partial_transfers(77).size();
       }},
  };
  return all;
}

// Every file below `root` with its bytes.
std::map<fs::path, std::string> snapshot(const fs::path& root) {
  // Comparing two such maps checks the set of paths and the bytes together, so a leftover
  // temporary file shows up as an extra key. Folders are skipped and would not be noticed.
  std::map<fs::path, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[e.path()] = util::read_file(e.path()).value_or("<unreadable>");
  return out;
}

class LocalFilesTest : public ArchiveTest {};

// Saves once with room, fills the disk, then fails a second save and compares the tree with its
// earlier state. Freeing the space and saving again shows that the failure left nothing behind
// that blocks later writes.
TEST_F(LocalFilesTest, AFullDiskKeepsEveryOldRecordAndTheCallerGetsTheError) {
  for (const auto& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    qorvel::testing::SmallTmpfs disk(kind.name);
    if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    // Only the application folder sits on the small disk. The filler file lies beside it, outside
    // the tree that is compared.
    RecordFolders folders{disk.path() / "Qorvel", base_ / "exe"};
    kind.save(folders, clock_);
    const auto before = snapshot(folders.app_folder);
    ASSERT_TRUE(disk.fill());
    // One second past the fixture's 15:41:39, so the failing save aims at a new name and not at
    // one already taken.
    clock_.set(at(2026, 5, 26, 15, 41, 40));
    EXPECT_THROW(kind.save(folders, clock_), RuntimeError);
    EXPECT_EQ(snapshot(folders.app_folder), before);  // old bytes, no temporary file
    EXPECT_EQ(kind.kept(folders, clock_), 1u);
    fs::remove(disk.path() / "filler");
    kind.save(folders, clock_);
    EXPECT_EQ(kind.kept(folders, clock_), 2u);
  }
}

// Forks two writers that save in the same second, released at once.
void save_twice_at_once(const Kind& kind, const RecordFolders& folders, const util::Clock& clock) {
  // The pipe is a starting gate. Each child blocks in read until every write end is closed, so it
  // must close its own inherited copy first; the parent's close then gives both children end of
  // file together.
  int go[2];
  // A failed ASSERT leaves only this helper, and the calling test runs on.
  ASSERT_EQ(::pipe(go), 0);
  pid_t children[2];
  for (pid_t& pid : children) {
    pid = ::fork();
    if (pid == 0) {
      char c;
      ::close(go[1]);
      (void)!::read(go[0], &c, 1);
      // Nothing may unwind out of the child, or it would carry on running the parent's tests.
      // _exit also skips exit handlers and buffered output, which belong to the parent.
      try {
        kind.save(folders, clock);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal counts as a failure too, not just a nonzero exit code.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

// A process killed inside a record's write leaves its temporary file. Writes
// of new records never read their month's whole folder for one; the sweep
// at a program's start removes those of the newest two months of every kind.
TEST_F(LocalFilesTest, TheStartSweepRemovesInterruptedWritesOfTheNewestMonthsAndNoneUnderWay) {
  const std::map<std::string, const char*> roots = {
      {"trail", TRAIL_DIRNAME}, {"archive", ARCHIVE_DIRNAME}, {"snapshot", ORIGINAL_DIRNAME}, {"log", LOG_DIRNAME}};
  // Access time and modification time, both 172800 seconds back. Real time is used because file
  // times come from the system and not from the test clock.
  struct timeval two_days_ago[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
  std::vector<fs::path> folders;
  for (const auto& kind : kinds()) {
    if (!roots.count(kind.name)) continue;  // a history is replaced whole, which sweeps its own folder
    for (int month : {3, 4, 5}) {
      clock_.set(at(2026, month, 26));
      kind.save(folders_, clock_);
      const fs::path folder = folders_.app_folder / roots.at(kind.name) / ("2026-0" + std::to_string(month));
      ASSERT_TRUE(fs::is_directory(folder)) << folder;
      put(folder / ".qorvel-tmp-cut123", "left by a crash");
      // Keeps its fresh modification time; age is the only difference in kind between it and the
      // file above.
      put(folder / ".qorvel-tmp-now123", "another process's write under way");
      ASSERT_EQ(::utimes((folder / ".qorvel-tmp-cut123").c_str(), two_days_ago), 0);
      folders.push_back(folder);
    }
  }
  remove_interrupted_writes(folders_);
  for (const auto& folder : folders) {
    // Of March, April and May the newest two are swept, so the old temporary file is expected to
    // survive in 2026-03 alone. The fresh one must survive in all three.
    EXPECT_EQ(fs::exists(folder / ".qorvel-tmp-cut123"), folder.filename() == "2026-03") << folder;
    EXPECT_TRUE(fs::exists(folder / ".qorvel-tmp-now123")) << folder;
  }
}

TEST_F(LocalFilesTest, TwoProcessesSavingTheSameRecordInTheSameSecondKeepBoth) {
  constexpr int kTrials = 20;
  for (const auto& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    size_t kept = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
      // A root of its own for each trial, so records of earlier trials cannot fill in for a lost
      // one.
      RecordFolders folders{base_ / kind.name / std::to_string(trial) / "Qorvel", base_ / "exe"};
      save_twice_at_once(kind, folders, clock_);
      kept += kind.kept(folders, clock_);
    }
    // Twenty trials of two writers give 40. One overwritten record in any trial makes the sum fall
    // short.
    EXPECT_EQ(kept, 2u * kTrials);
  }
}

// Uses lstat, so a link reports its own mode and not its target's. If the call fails the zeroed
// struct yields 0, which matches no mode expected here.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  // Drops the file type bits and keeps the permission, setuid, setgid and sticky bits.
  return st.st_mode & 07777;
}

TEST_F(LocalFilesTest, RecordsAndTheirFoldersArePrivateAndOpenFoldersAreTightened) {
  fs::create_directories(folders_.app_folder);
  ::chmod(folders_.app_folder.c_str(), 0755);
  for (const auto& kind : kinds()) kind.save(folders_, clock_);
  // Checked apart from the loop because a recursive iterator does not visit its own starting
  // folder. The folder began at 0755, so the save has to have tightened it.
  EXPECT_EQ(mode_of(folders_.app_folder), 0700u);
  int checked = 0;
  for (const auto& e : fs::recursive_directory_iterator(folders_.app_folder)) {
    SCOPED_TRACE(e.path().string());
    EXPECT_EQ(mode_of(e.path()), e.is_directory() ? 0700u : 0600u);
    ++checked;
  }
  // The floor keeps the loop from passing on an empty tree.
  EXPECT_GE(checked, 13);  // five roots, four month folders, five files
}

TEST_F(LocalFilesTest, ASymbolicLinkIsNeverWrittenThrough) {
  const fs::path outside = base_ / "outside.json";
  put(outside, "[]");
  // A history file that is a link: read through, replaced as a link, never written into.
  fs::create_directories(folders_.app_folder / PARTIAL_DIRNAME);
  // 00000077.json is the file that the history kind writes for its key 77, so the save meets the
  // link exactly where its own file belongs.
  fs::create_symlink(outside, folders_.app_folder / PARTIAL_DIRNAME / "00000077.json");
  kinds().back().save(folders_, clock_);
  EXPECT_EQ(content(outside), "[]");
  // A link sitting on a new trail's name: the trail takes the next name.
  fs::path month = folders_.app_folder / TRAIL_DIRNAME / "2026-05";
  fs::create_directories(month);
  // The name a trail for 98377 gets at the fixture's time. Since it is taken, even by a link, the
  // save has to move on to the _2 suffix.
  fs::create_symlink(outside, month / "0098377_20260526_154139.json");
  kinds().front().save(folders_, clock_);
  EXPECT_EQ(content(outside), "[]");
  EXPECT_TRUE(fs::is_regular_file(month / "0098377_20260526_154139_2.json"));
}

// The record folders are the program's own: a folder on the way to a record
// that is a link to a folder anyone may write, or that another user owns, is
// refused by name and nothing is written through it.
TEST_F(LocalFilesTest, AFolderThatIsALinkOrAnotherUsersIsRefusedByName) {
  const std::map<std::string, std::string> roots = {{"trail", TRAIL_DIRNAME},    {"archive", ARCHIVE_DIRNAME},
                                                    {"snapshot", ORIGINAL_DIRNAME}, {"log", LOG_DIRNAME},
                                                    {"history", PARTIAL_DIRNAME}};
  const bool can_chown = ::geteuid() == 0;
  int n = 0;
  for (const auto& kind : kinds()) {
    // Depth 0 tampers with the application folder, 1 with the kind's own root and 2 with the month
    // folder, which is tried for the trail only. The name is compared as a std::string because ==
    // on two char pointers would compare addresses.
    for (int depth = 0; depth < (kind.name == std::string("trail") ? 3 : 2); ++depth) {
      for (bool foreign : {false, true}) {
        // Giving a folder to another user needs root, so other accounts run the link half only.
        if (foreign && !can_chown) continue;
        const fs::path app = base_ / std::to_string(++n) / "Qorvel";
        const fs::path place = depth == 0 ? app : depth == 1 ? app / roots.at(kind.name) : app / TRAIL_DIRNAME / "2026-05";
        SCOPED_TRACE(std::string(kind.name) + " " + place.string() + (foreign ? " foreign" : " link"));
        // Only the parents are made here, leaving the place itself free for the link or the
        // foreign folder.
        fs::create_directories(place.parent_path());
        const fs::path open = base_ / ("open" + std::to_string(n));
        fs::create_directories(open);
        ::chmod(open.c_str(), 0777);
        if (foreign) {
          fs::rename(open, place);
          // This branch runs as root only, so any other owner makes the folder foreign to the
          // process.
          ASSERT_EQ(::chown(place.c_str(), 65534, 65534), 0);
        } else {
          fs::create_directory_symlink(open, place);
        }
        const RecordFolders folders{app, base_ / "exe"};
        try {
          kind.save(folders, clock_);
          ADD_FAILURE() << "saved";
        } catch (const RuntimeError& e) {
          // The message must name the tampered folder itself, not the record or a folder below it.
          EXPECT_NE(std::string(e.what()).find("Klasör kullanılamaz: " + place.string() + " ("), std::string::npos)
              << e.what();
        }
        const fs::path target = foreign ? place : open;
        EXPECT_TRUE(fs::is_empty(target));
        // Refusal must come before any tightening: the mode stays 0777, unlike the program's own
        // 0755 folder in the test above, which is changed.
        EXPECT_EQ(mode_of(target), 0777u);
      }
    }
  }
  // Four kinds with two depths and the trail with three make 11 places, doubled to 22 when the
  // foreign variant can run.
  EXPECT_EQ(n, can_chown ? 22 : 11);
}

TEST_F(LocalFilesTest, HostileFilesReadAsDamaged) {
  const fs::path trails = folders_.app_folder / TRAIL_DIRNAME / "2026-05";
  const fs::path logs = folders_.app_folder / LOG_DIRNAME / "2026-05";
  const fs::path archive = folders_.app_folder / ARCHIVE_DIRNAME / "2026-05";
  // 300000 nested arrays, well formed but deep enough to exhaust the stack of a parser that
  // recurses without a bound.
  const std::string deep = std::string(300000, '[') + std::string(300000, ']');
  put(trails / "0000001_20260526_154139.json", "{\"blftkodu\": 1, \"x\": " + deep + "}");
  // Valid JSON padded with spaces to 15 bytes past the limit, so size is its only defect.
  put(trails / "0000002_20260526_154139.json", "{\"blftkodu\": 2}" + std::string(util::kRecordFileLimit, ' '));
  put(trails / "0000003_20260526_154139.json", "{\"blftkodu\": 3}");
  put(logs / "ok_00000001_20260526_154139.json", "{\"status\": \"ok\", \"details\": " + deep + "}");
  put(folders_.app_folder / PARTIAL_DIRNAME / "00000077.json", deep);
  std::string nested = "<BeklemeKayit><BLKODU>4</BLKODU>";
  for (int i = 0; i < 5000; ++i) nested += "<a>";
  for (int i = 0; i < 5000; ++i) nested += "</a>";
  put(archive / "00000001_20260526_154139.xml", nested + "</BeklemeKayit>");
  // The opposite shape to the nested record: 300000 empty siblings, all at one depth.
  std::string wide = "<BeklemeKayit><BLKODU>5</BLKODU>";
  for (int i = 0; i < 300000; ++i) wide += "<C" + std::to_string(i) + "/>";
  put(archive / "00000002_20260526_154139.xml", wide + "</BeklemeKayit>");

  auto listed = TrailStore(folders_, clock_).list_trails();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].blftkodu, 3);
  EXPECT_TRUE(TransferLog(folders_, clock_).list_logs().empty());
  EXPECT_TRUE(PartialHistory(folders_, clock_).load_partial_transfers(77).empty());
  DeletedArchive deleted(folders_, clock_);
  // A damaged archive record may still be listed, but with key 0, whereas damaged trails and logs
  // drop out of their lists.
  for (const auto& r : deleted.list_records()) EXPECT_EQ(r.blkodu, 0) << r.filename();
  EXPECT_THROW(deleted.read_record(archive / "00000002_20260526_154139.xml"), ValueError);
}

TEST_F(LocalFilesTest, AHistoryThatCannotBeReadIsNeverWrittenOver) {
  kinds().back().save(folders_, clock_);
  const fs::path file = folders_.app_folder / PARTIAL_DIRNAME / "00000077.json";
  const std::string before = content(file);
  {
    // The inner block ends the fault before the file is read back for comparison.
    util::ScopedFileFault broken(util::FileFault::read_error);
    EXPECT_THROW(kinds().back().save(folders_, clock_), RuntimeError);
  }
  EXPECT_EQ(content(file), before);
}

}  // namespace
}  // namespace qorvel::archive::testing

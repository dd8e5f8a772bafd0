/*
 * Exercises writing, appending and reading on real temporary folders, then the JSON readers and
 * the time texts. Failures are injected by ScopedFileFault, which acts for as long as it is in
 * scope, so most tests put the failing calls in a block and inspect the folder after it closes.
 * Counting the entries of a folder is how leftovers and lost files are noticed. Two tests fork
 * real processes to write to the same name or file at once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "util/clock.h"
#include "util/time_text.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/json_file.h"

using namespace qorvel::util;

namespace {
// The process id keeps runs at the same time apart. Whatever is there is removed first, since
// tests count the entries and need an empty start.
fs::path temp_dir(const char* name) {
  fs::path p = fs::temp_directory_path() / (std::string("qorvel_util_") + name + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Counts direct entries only, names with a leading dot included, so a forgotten temporary file
// shows up in the number.
int entries(const fs::path& dir) {
  int count = 0;
  for (auto& e : fs::directory_iterator(dir)) (void)e, ++count;
  return count;
}

// lstat reports a symbolic link itself, not its target. The mask drops the file type and keeps the
// permission bits with setuid, setgid and sticky.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}
}  // namespace

TEST(Files, AtomicWriteReplacesPrivatelyAndLeavesNoTemporaries) {
  fs::path dir = temp_dir("atomic");
  // The folder "sub" does not exist yet, so the first write has to create it, and with private
  // rights.
  atomic_write(dir / "sub" / "a.json", "one");
  atomic_write(dir / "sub" / "a.json", "two");
  EXPECT_EQ(read_file(dir / "sub" / "a.json"), "two");
  // Two writes and one entry: the second replaced the first and no temporary stayed.
  EXPECT_EQ(entries(dir / "sub"), 1);
  EXPECT_EQ(mode_of(dir / "sub"), 0700u);
  EXPECT_EQ(mode_of(dir / "sub" / "a.json"), 0600u);
}

TEST(Files, ReplacingTightensAFileOthersCouldRead) {
  fs::path dir = temp_dir("tighten");
  atomic_write(dir / "a.json", "one");
  ::chmod((dir / "a.json").c_str(), 0644);
  // The new file must get its own private mode and not inherit 0644 from the one it replaces.
  atomic_write(dir / "a.json", "two");
  EXPECT_EQ(mode_of(dir / "a.json"), 0600u);
}

// Every way a replace can fail leaves the old file byte for byte and no temporary.
TEST(Files, FailedReplaceKeepsTheOldFileAndReportsTheError) {
  struct Case {
    const char* name;
    FileFault fault;
    // Bytes that still fit before the disk counts as full; 3000 stops the 6000 byte write half
    // way.
    size_t budget;
    DirectFallback fallback;
  };
  const Case cases[] = {
      {"disk full at once", FileFault::disk_full, 0, DirectFallback::when_no_temp_file},
      {"disk full half way", FileFault::disk_full, 3000, DirectFallback::when_no_temp_file},
      {"rename fails", FileFault::rename_fails, 0, DirectFallback::when_no_temp_file},
      {"no temporary file, no fallback", FileFault::no_temp_file, 0, DirectFallback::no},
      {"file sync fails", FileFault::sync_fails, 0, DirectFallback::when_no_temp_file},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = temp_dir("fault");
    // Old and new content differ in length and in every byte, so a cut or mixed file cannot pass
    // for the old one.
    const std::string old(5000, 'o');
    atomic_write(dir / "a.json", old);
    {
      // The fault ends with this block, so the checks below read the folder under normal
      // conditions.
      ScopedFileFault fault(c.fault, c.budget);
      EXPECT_THROW(atomic_write(dir / "a.json", std::string(6000, 'n'), c.fallback), qorvel::RuntimeError);
    }
    EXPECT_EQ(read_file(dir / "a.json"), old);
    EXPECT_EQ(entries(dir), 1);
  }
}

// Nothing reaches its name before its bytes are on disk: a file whose sync
// fails is never renamed into place, whichever way it is written.
TEST(Files, AFileThatCannotBeSyncedNeverTakesItsName) {
  fs::path dir = temp_dir("unsynced");
  atomic_write(dir / "a.json", "old");
  {
    ScopedFileFault failing_disk(FileFault::sync_fails);
    EXPECT_THROW(write_new_file(dir, "b", ".json", "new"), qorvel::RuntimeError);
    EXPECT_THROW(atomic_write(dir / "c.json", "new"), qorvel::RuntimeError);
    // Adds to the sync fault above, so both hold until the block ends and the two writes below
    // must take the direct way.
    ScopedFileFault read_only_folder(FileFault::no_temp_file);
    // Here the target itself would be written, yet the old bytes must still be there after the
    // failed sync.
    EXPECT_THROW(atomic_write(dir / "a.json", "new", DirectFallback::when_no_temp_file), qorvel::RuntimeError);
    EXPECT_THROW(atomic_write(dir / "d.json", "new", DirectFallback::when_no_temp_file), qorvel::RuntimeError);
  }
  EXPECT_EQ(read_file(dir / "a.json"), "old");
  // Only a.json remains: b, c and d never got their names, and no temporary was left.
  EXPECT_EQ(entries(dir), 1);
}

// An unsynced replace asks the disk for nothing, so a disk that cannot sync
// does not stop it; it still replaces whole and leaves no temporary.
TEST(Files, AnUnsyncedReplaceAsksNoSyncAndStillReplacesWhole) {
  fs::path dir = temp_dir("nosync");
  atomic_write(dir / "a.json", "old");
  {
    ScopedFileFault failing_disk(FileFault::sync_fails);
    atomic_write(dir / "a.json", "new", DirectFallback::no, Durability::unsynced);
    write_json_file(dir / "b.json", Json{{"k", 1}}, Durability::unsynced);
    // The default durability does sync, so the same call without the last argument fails on this
    // disk.
    EXPECT_THROW(write_json_file(dir / "c.json", Json{{"k", 1}}), qorvel::RuntimeError);
  }
  EXPECT_EQ(read_file(dir / "a.json"), "new");
  EXPECT_EQ(read_json_file(dir / "b.json"), (Json{{"k", 1}}));
  // a.json and b.json; the failed c.json left nothing behind.
  EXPECT_EQ(entries(dir), 2);
}

TEST(Files, DirectFallbackOnlyWhenNoTemporaryFileAndNeverOnAFullDisk) {
  fs::path dir = temp_dir("direct");
  // Longer than the new text, so a direct write that failed to shorten the file would leave a tail
  // behind "new".
  atomic_write(dir / "a.json", "old content, longer than the new");
  {
    ScopedFileFault read_only_folder(FileFault::no_temp_file);
    // With both faults active the fallback is allowed but has no room, and the old content must
    // survive the attempt.
    ScopedFileFault full(FileFault::disk_full);
    EXPECT_THROW(atomic_write(dir / "a.json", "new", DirectFallback::when_no_temp_file), qorvel::RuntimeError);
  }
  EXPECT_EQ(read_file(dir / "a.json"), "old content, longer than the new");
  {
    ScopedFileFault read_only_folder(FileFault::no_temp_file);
    atomic_write(dir / "a.json", "new", DirectFallback::when_no_temp_file);
  }
  EXPECT_EQ(read_file(dir / "a.json"), "new");
}

TEST(Files, ASymbolicLinkIsNeverWrittenThrough) {
  fs::path dir = temp_dir("symlink");
  atomic_write(dir / "elsewhere.txt", "precious");
  fs::create_symlink(dir / "elsewhere.txt", dir / "a.json");
  {
    ScopedFileFault read_only_folder(FileFault::no_temp_file);
    // The direct way would open the link's target, so it has to refuse instead of overwriting
    // elsewhere.
    EXPECT_THROW(atomic_write(dir / "a.json", "new", DirectFallback::when_no_temp_file), qorvel::RuntimeError);
  }
  EXPECT_EQ(read_file(dir / "elsewhere.txt"), "precious");
  atomic_write(dir / "a.json", "new");  // replaces the link itself
  EXPECT_EQ(read_file(dir / "elsewhere.txt"), "precious");
  EXPECT_FALSE(fs::is_symlink(dir / "a.json"));
  EXPECT_EQ(read_file(dir / "a.json"), "new");
}

TEST(Files, ATargetThatIsAFolderFailsWithoutLeftovers) {
  fs::path dir = temp_dir("busy");
  // The target is a folder with something in it, which a file cannot be renamed over.
  fs::create_directories(dir / "busy" / "x");
  EXPECT_THROW(atomic_write(dir / "busy", "data", DirectFallback::when_no_temp_file), qorvel::RuntimeError);
  // The one entry is the folder itself, so the temporary was cleaned up after the failure.
  EXPECT_EQ(entries(dir), 1);
}

TEST(Files, StrayTemporariesOlderThanADayGoWhenAFileOfTheFolderIsReplacedOrItIsSwept) {
  // The first round cleans up by replacing a file, the second by calling the sweep directly.
  for (const bool replace : {true, false}) {
    fs::path dir = temp_dir(replace ? "stray-replace" : "stray-sweep");
    atomic_write(dir / ".qorvel-tmp-old123", "left by a crash");
    atomic_write(dir / ".qorvel-tmp-new123", "being written right now");
    // Sets access and modification time 172800 seconds back, past the one day limit. The other
    // temporary keeps its fresh time and must survive, as its writer may still be at work.
    struct timeval two_days_ago[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
    ::utimes((dir / ".qorvel-tmp-old123").c_str(), two_days_ago);
    // A new record's write leaves them to the sweep.
    write_new_file(dir, "rec", ".json", "x");
    ASSERT_TRUE(fs::exists(dir / ".qorvel-tmp-old123"));
    if (replace) {
      atomic_write(dir / "settings.json", "{}");
    } else {
      remove_stale_temps(dir);
    }
    EXPECT_FALSE(fs::exists(dir / ".qorvel-tmp-old123")) << replace;
    EXPECT_TRUE(fs::exists(dir / ".qorvel-tmp-new123")) << replace;
  }
}

TEST(Files, NewFilesNeverReplaceAnother) {
  fs::path dir = temp_dir("unique");
  fs::path a = write_new_file(dir, "rec_20260101_120000", ".xml", "first");
  fs::path b = write_new_file(dir, "rec_20260101_120000", ".xml", "second");
  fs::path c = write_new_file(dir, "rec_20260101_120000", ".xml", "third");
  // The first file gets the plain name; numbering starts at _2 for the next one with the same
  // stem.
  EXPECT_EQ(a.filename(), "rec_20260101_120000.xml");
  EXPECT_EQ(b.filename(), "rec_20260101_120000_2.xml");
  EXPECT_EQ(c.filename(), "rec_20260101_120000_3.xml");
  EXPECT_EQ(read_file(a), "first");
  EXPECT_EQ(read_file(b), "second");
  EXPECT_EQ(mode_of(c), 0600u);
}

TEST(Files, ProcessesWritingTheSameNameAtOnceKeepEveryFile) {
  fs::path dir = temp_dir("race");
  constexpr int kTrials = 25, kWriters = 4;
  int kept = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    // A starting gate: each child blocks on reading the pipe until the parent closes it.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
      pid_t pid = ::fork();
      // The child closes its own write end first, or its read would never reach end of file. It
      // leaves through _exit, so the exit handlers and buffered output inherited from the test
      // runner are not run again.
      if (pid == 0) {
        char c;
        ::close(go[1]);
        (void)!::read(go[0], &c, 1);
        // The trial folder does not exist yet, so the writers also race to create it.
        write_new_file(dir / std::to_string(trial), "rec", ".json", std::to_string(w));
        ::_exit(0);
      }
      children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);  // releases every writer at once
    // Every child must have finished before the files are counted.
    for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
    kept += entries(dir / std::to_string(trial));
  }
  // 25 trials of 4 writers give 100 files; one overwritten file would lower the sum.
  EXPECT_EQ(kept, kTrials * kWriters);
}

TEST(Files, AppendsOfProcessesAtOnceKeepEveryLineWhole) {
  fs::path dir = temp_dir("append");
  constexpr int kWriters = 4, kLines = 200;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    if (pid == 0) {
      for (int i = 0; i < kLines; ++i)
        append_to_file(dir / "sub" / "log.txt", std::to_string(w) + ":" + std::string(100, 'x') + "\n",
                       Durability::unsynced);
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
  // A missing log reads as empty text, so the counts below fail instead of the test crashing.
  const std::string text = read_file(dir / "sub" / "log.txt").value_or("");
  int whole = 0;
  // A whole line is one digit, a colon and 100 x, so its newline sits 102 bytes after its start.
  // Lines torn or mixed by another writer miss that length or the colon.
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    whole += nl - at == 102 && text[at + 1] == ':';
  EXPECT_EQ(whole, kWriters * kLines);
  // 4 writers times 200 lines times 103 bytes, newline included, is 82400; a lost or doubled piece
  // changes the size.
  EXPECT_EQ(text.size(), size_t{kWriters * kLines * 103});
  EXPECT_EQ(mode_of(dir / "sub" / "log.txt"), 0600u);
}

TEST(Files, AnAppendNeverGoesThroughALinkOrOntoAFullDisk) {
  fs::path dir = temp_dir("append_refused");
  atomic_write(dir / "elsewhere.txt", "precious");
  fs::create_symlink(dir / "elsewhere.txt", dir / "log.txt");
  EXPECT_THROW(append_to_file(dir / "log.txt", "more\n"), qorvel::RuntimeError);
  EXPECT_EQ(read_file(dir / "elsewhere.txt"), "precious");
  {
    ScopedFileFault full(FileFault::disk_full);
    EXPECT_THROW(append_to_file(dir / "full.txt", "line\n"), qorvel::RuntimeError);
  }
  {
    ScopedFileFault failing_disk(FileFault::sync_fails);
    // Appends sync by default, so this one reports the fault, while the unsynced one below goes
    // through on the same disk.
    EXPECT_THROW(append_to_file(dir / "synced.txt", "line\n"), qorvel::RuntimeError);
    append_to_file(dir / "unsynced.txt", "line\n", Durability::unsynced);
  }
  EXPECT_EQ(read_file(dir / "unsynced.txt"), "line\n");
}

TEST(Files, MakePrivateFolderTightensButNeverLoosens) {
  fs::path dir = temp_dir("private");
  fs::create_directories(dir / "open");
  ::chmod((dir / "open").c_str(), 0755);
  // 0500 is stricter than the private 0700: the owner's missing write right must not be given
  // back.
  fs::create_directories(dir / "strict");
  ::chmod((dir / "strict").c_str(), 0500);
  make_private_folder(dir / "open");
  make_private_folder(dir / "strict");
  make_private_folder(dir / "new" / "deeper");
  EXPECT_EQ(mode_of(dir / "open"), 0700u);
  EXPECT_EQ(mode_of(dir / "strict"), 0500u);
  // The folder created on the way to "deeper" has to be private as well.
  EXPECT_EQ(mode_of(dir / "new"), 0700u);
  EXPECT_EQ(mode_of(dir / "new" / "deeper"), 0700u);
}

TEST(Files, ReadsAreLimitedAndTellMissingFromUnreadable) {
  fs::path dir = temp_dir("read");
  atomic_write(dir / "big", std::string(2000, 'x'));
  // The limit is inclusive: 2000 bytes fail at 1999 and pass at 2000.
  EXPECT_EQ(read_file_limited(dir / "big", 1999).status, FileRead::Status::too_large);
  EXPECT_EQ(read_file_limited(dir / "big", 2000).bytes.size(), 2000u);
  EXPECT_EQ(read_file_limited(dir / "none", 10).status, FileRead::Status::missing);
  // "big" is a file, so nothing can exist below it; that counts as missing, not as a failed read.
  EXPECT_EQ(read_file_limited(dir / "big" / "below", 10).status, FileRead::Status::missing);
  // Opens, then every read fails: an I/O error after the open.
  FileRead mem = read_file_limited("/proc/self/mem", 10);
  EXPECT_EQ(mem.status, FileRead::Status::failed);
  EXPECT_EQ(mem.error, std::strerror(EIO));  // the system's text, in the user's language
  ScopedFileFault broken(FileFault::read_error);
  EXPECT_EQ(read_file_limited(dir / "big", 2000).status, FileRead::Status::failed);
}

TEST(Json, ProgramFormatKeepsOrderAndNonAscii) {
  Json j;
  j["zeta"] = "Şube";
  j["alpha"] = 1;
  // Keys stay in the order they were added, zeta before alpha, and the text ends in a newline.
  EXPECT_EQ(dump_json(j), "{\n  \"zeta\": \"Şube\",\n  \"alpha\": 1\n}\n");
  EXPECT_THROW(parse_json("{bad"), qorvel::ValueError);
  // The value is a number, so asking for a string gives the default and no conversion.
  EXPECT_EQ(json_str(j, "alpha", "d"), "d");
  EXPECT_EQ(json_int(j, "alpha"), 1);
}

TEST(Json, AnIntegerReadFromAFileIsTheDefaultWhenOutOfRangeOrFractional) {
  const Json j = parse_json(R"({"ok": 42, "neg": -7, "whole": 3.0, "huge": 1e308, "far_below": -1e300,
    "frac": 1.5, "top": 9223372036854775807, "past": 18446744073709551615, "text": "5"})");
  // The largest long long, 2^63 - 1, is still read; 2^64 - 1 is past it and gives the default. 3.0
  // counts as whole, 1.5 does not, and the string "5" is not converted.
  const std::pair<const char*, long long> cases[] = {{"ok", 42},   {"neg", -7},   {"whole", 3},
                                                     {"huge", -1}, {"far_below", -1}, {"frac", -1},
                                                     {"top", 9223372036854775807LL}, {"past", -1}, {"text", -1}};
  for (const auto& [key, want] : cases) EXPECT_EQ(json_int(j, key, -1), want) << key;
}

TEST(Json, LimitedReaderMatchesTheLibraryOnOrdinaryText) {
  const char* texts[] = {
      R"({"b": 1, "a": [true, null, -2, 18446744073709551615, 1.5e3, "ş"], "c": {"x": {}}})",
      R"({"k": 1, "j": 2, "k": 3})",  // a repeated key keeps its place, takes the last value
      R"([])", R"("text")", R"(12)",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    auto mine = parse_json_limited(t);
    ASSERT_TRUE(mine);
    // Comparing the dumped text checks key order and number forms too, not just equal values.
    EXPECT_EQ(mine->dump(), Json::parse(t).dump());
  }
  // Many keys, some repeated past the scanned head of the object.
  std::string many = "{";
  for (int i = 0; i < 40; ++i) many += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
  // Of the 40 keys one early and one late is repeated, so both have to be found again and take the
  // new value in their old place.
  many += "\"k30\": \"again\", \"k3\": \"again\"}";
  EXPECT_EQ(parse_json_limited(many)->dump(), Json::parse(many).dump());
}

TEST(Json, DamagedAndBombsReadAsAbsent) {
  // Nested far beyond the limit, so the reader has to give up early instead of recursing to the
  // bottom.
  const std::string deep(300000, '[');
  // 64 levels are the deepest that is accepted; one more is refused.
  const std::string at_limit = std::string(64, '[') + std::string(64, ']');
  const std::string past_limit = std::string(65, '[') + std::string(65, ']');
  EXPECT_FALSE(parse_json_limited(deep));
  EXPECT_TRUE(parse_json_limited(at_limit));
  EXPECT_FALSE(parse_json_limited(past_limit));
  EXPECT_FALSE(parse_json_limited("{\"a\": \"\xC3\"}"));  // invalid UTF-8
  EXPECT_FALSE(parse_json_limited("{} {}"));
  EXPECT_FALSE(parse_json_limited(""));
  // The second limit of 3 refuses three elements and admits two, as it would if the array itself
  // counted as a value.
  EXPECT_FALSE(parse_json_limited("[1, 2, 3]", JsonLimits{64, 3}));
  EXPECT_TRUE(parse_json_limited("[1, 2]", JsonLimits{64, 3}));
}

TEST(Json, EightyThousandKeysKeepTheirOrder) {
  std::string text = "{";
  // Keys run down from key80000 to key1. Sorted keys would begin with key1, so the first key shows
  // whether the order of the text was kept.
  for (int i = 80000; i > 0; --i) text += "\"key" + std::to_string(i) + "\": " + std::to_string(i) + (i > 1 ? "," : "}");
  auto j = parse_json_limited(text);
  ASSERT_TRUE(j);
  ASSERT_EQ(j->size(), 80000u);
  EXPECT_EQ(j->begin().key(), "key80000");
  EXPECT_EQ((*j)["key1"], 1);
}

TEST(Clock, Stamps) {
  LocalTime t{2026, 3, 7, 9, 5, 2};
  // One-digit parts are padded with zeros, which keeps the stamps in time order when sorted as
  // text.
  EXPECT_EQ(iso_timestamp(t), "2026-03-07T09:05:02");
  EXPECT_EQ(file_timestamp(t), "20260307_090502");
  EXPECT_EQ(month_key(t), "2026-03");
}

TEST(Clock, DisplayedTimestamps) {
  // Seconds and fractions are dropped. Text that is not a full date, or a date with a broken time
  // such as "2026-03-07Tx", comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"2026-03-07T09:05:02", "07.03.2026 09:05"},
      {"2026-03-07 09:05:02.250", "07.03.2026 09:05"},
      {"2026-03-07T09:05", "07.03.2026 09:05"},
      {"2026-03-07", "07.03.2026"},
      {"", ""},
      {"dün", "dün"},
      {"2026-3-7T09:05:02", "2026-3-7T09:05:02"},
      {"2026-03-07Tx", "2026-03-07Tx"},
  };
  for (const auto& [stored, shown] : cases) EXPECT_EQ(display_timestamp(stored), shown) << stored;
}

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "util/clock.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/json_file.h"

using namespace qorvel::util;

namespace {
fs::path temp_dir(const char* name) {
  fs::path p = fs::temp_directory_path() / (std::string("qorvel_util_") + name + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}
}  // namespace

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporaries) {
  fs::path dir = temp_dir("atomic");
  atomic_write(dir / "sub" / "a.json", "one");
  atomic_write(dir / "sub" / "a.json", "two");
  EXPECT_EQ(read_file(dir / "sub" / "a.json"), "two");
  int count = 0;
  for (auto& e : fs::directory_iterator(dir / "sub")) (void)e, ++count;
  EXPECT_EQ(count, 1);
}

TEST(Files, AtomicWriteFallsBackToDirectWriteWhenRenameFails) {
  // A target that is a non-empty folder cannot be renamed over, nor written: both ways fail.
  fs::path dir = temp_dir("fallback");
  fs::create_directories(dir / "busy" / "x");
  EXPECT_THROW(atomic_write(dir / "busy", "data"), qorvel::RuntimeError);
  int count = 0;
  for (auto& e : fs::directory_iterator(dir)) (void)e, ++count;
  EXPECT_EQ(count, 1);  // no temporary left behind
}

TEST(Files, UniquePathNeverReplaces) {
  fs::path dir = temp_dir("unique");
  fs::path a = unique_path(dir, "rec_20260101_120000", ".xml");
  write_file(a, "x");
  fs::path b = unique_path(dir, "rec_20260101_120000", ".xml");
  EXPECT_NE(a, b);
  EXPECT_EQ(b.filename(), "rec_20260101_120000_2.xml");
}

TEST(Json, ProgramFormatKeepsOrderAndNonAscii) {
  Json j;
  j["zeta"] = "Şube";
  j["alpha"] = 1;
  EXPECT_EQ(dump_json(j), "{\n  \"zeta\": \"Şube\",\n  \"alpha\": 1\n}\n");
  EXPECT_THROW(parse_json("{bad"), qorvel::ValueError);
  EXPECT_EQ(json_str(j, "alpha", "d"), "d");
  EXPECT_EQ(json_int(j, "alpha"), 1);
}

TEST(Clock, Stamps) {
  LocalTime t{2026, 3, 7, 9, 5, 2};
  EXPECT_EQ(iso_timestamp(t), "2026-03-07T09:05:02");
  EXPECT_EQ(file_timestamp(t), "20260307_090502");
  EXPECT_EQ(month_key(t), "2026-03");
}

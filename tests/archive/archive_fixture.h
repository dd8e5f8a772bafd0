#pragma once
// Temporary application and executable folders for one test, and a clock the
// test sets by hand. Nothing touches the real user's files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "archive/record_folders.h"
#include "util/clock.h"
#include "util/files.h"

namespace qorvel::archive::testing {

namespace fs = std::filesystem;

inline util::LocalTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
  return util::LocalTime{y, mo, d, h, mi, s};
}

class ArchiveTest : public ::testing::Test {
 protected:
  ArchiveTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    base_ = fs::temp_directory_path() /
            ("qorvel_archive_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
             std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_ / "exe");
    folders_ = RecordFolders{base_ / "appdata" / "Qorvel", base_ / "exe"};
  }
  ~ArchiveTest() override { fs::remove_all(base_); }

  // Writes a file below `dir`, creating folders.
  static void put(const fs::path& path, const std::string& bytes) { util::write_file(path, bytes); }
  static std::string content(const fs::path& path) { return util::read_file(path).value_or("<missing>"); }

  fs::path base_;
  RecordFolders folders_;
  util::FixedClock clock_{at(2026, 5, 26, 15, 41, 39)};
};

}  // namespace qorvel::archive::testing

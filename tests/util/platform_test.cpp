#include "platform/platform.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qorvel::platform;

TEST(Platform, AppDataFollowsVariables) {
  setenv("APPDATA", "/tmp/qorvel_appdata", 1);
  EXPECT_EQ(app_data_dir(), fs::path("/tmp/qorvel_appdata"));
  unsetenv("APPDATA");
  setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(app_data_dir(), fs::path("/tmp/xdg"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(app_data_dir(), home_dir() / ".local" / "share");
}

TEST(Platform, ElfClassOfFixtures) {
  fs::path dir = fs::temp_directory_path();
  auto write = [&](const char* name, std::string bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  };
  EXPECT_EQ(elf_class(write("q_elf32.so", std::string("\x7f" "ELF\x01", 5))), 32);
  EXPECT_EQ(elf_class(write("q_elf64.so", std::string("\x7f" "ELF\x02", 5))), 64);
  EXPECT_EQ(elf_class(write("q_notelf.so", "MZ\x90\x00")), 0);
  EXPECT_EQ(elf_class(dir / "q_missing_file.so"), 0);
  EXPECT_EQ(process_bits(), 64);
}

TEST(Platform, NamesFromVariablesElseHost) {
  setenv("COMPUTERNAME", "KASA1", 1);
  setenv("USERNAME", "ayse", 1);
  EXPECT_EQ(computer_name(), "KASA1");
  EXPECT_EQ(user_name(), "ayse");
  unsetenv("COMPUTERNAME");
  unsetenv("USERNAME");
  EXPECT_FALSE(computer_name().empty());
  EXPECT_FALSE(user_name().empty());
}

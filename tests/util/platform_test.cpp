/*
 * Checks where the program looks for its data, resources and names, using environment variables
 * and small files made on the spot. The tests change variables of the whole process and so set or
 * clear each one they depend on.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace qorvel::platform;

// The order is APPDATA, then XDG_DATA_HOME, then .local/share under the home folder. Unicode white
// space is trimmed too, and a value that is blank after that counts as unset.
TEST(Platform, AppDataFollowsVariablesTrimmedBlankAsUnset) {
  const fs::path home_share = home_dir() / ".local" / "share";
  struct Case {
    const char* appdata;  // nullptr: unset
    const char* xdg;
    fs::path want;
  } cases[] = {
      {"/tmp/qorvel_appdata", "/tmp/xdg", "/tmp/qorvel_appdata"},
      {" /tmp/qorvel_appdata\t", nullptr, "/tmp/qorvel_appdata"},
      {"\u3000/tmp/x \u00A0", nullptr, "/tmp/x"},
      {nullptr, "/tmp/xdg", "/tmp/xdg"},
      {"  ", "/tmp/xdg ", "/tmp/xdg"},
      {"", nullptr, home_share},
      {"  ", " ", home_share},
      {nullptr, nullptr, home_share},
  };
  for (const Case& c : cases) {
    // Both variables are set or cleared in every round, so no case sees the values of the one
    // before.
    if (c.appdata) setenv("APPDATA", c.appdata, 1); else unsetenv("APPDATA");
    if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1); else unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(app_data_dir(), c.want) << (c.appdata ? c.appdata : "unset");
  }
  unsetenv("APPDATA");
  unsetenv("XDG_DATA_HOME");
}

TEST(Platform, ElfClassOfFixtures) {
  fs::path dir = fs::temp_directory_path();
  auto write = [&](const char* name, std::string bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  };
  // The literal is split after \x7f because E is a hex digit and would join the escape. The fifth
  // byte of an ELF header gives the class, 1 for 32 bit and 2 for 64.
  EXPECT_EQ(elf_class(write("q_elf32.so", std::string("\x7f" "ELF\x01", 5))), 32);
  EXPECT_EQ(elf_class(write("q_elf64.so", std::string("\x7f" "ELF\x02", 5))), 64);
  EXPECT_EQ(elf_class(write("q_notelf.so", "MZ\x90\x00")), 0);
  EXPECT_EQ(elf_class(dir / "q_missing_file.so"), 0);
  // Holds for a 64 bit build of the tests.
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

TEST(Platform, InstalledResourcesUnderShareBesideBin) {
  const fs::path root = fs::temp_directory_path() / ("q_res_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "usr" / "bin");
  fs::create_directories(root / "opt" / "bin");
  fs::create_directories(root / "opt" / "share");  // no "qorvel" inside
  fs::create_directories(root / "usr" / "share" / "qorvel");
  fs::create_directories(root / "portable");
  struct Case {
    fs::path exe_dir, want;
  } cases[] = {
      {root / "usr" / "bin", root / "usr" / "share" / "qorvel"},
      {root / "opt" / "bin", root / "opt" / "bin"},
      {root / "portable", root / "portable"},
  };
  // share/qorvel next to the program's folder is used only if it exists; otherwise the program's
  // own folder is the answer.
  for (const Case& c : cases) EXPECT_EQ(installed_resource_dir(c.exe_dir), c.want) << c.exe_dir;
  fs::remove_all(root);
}

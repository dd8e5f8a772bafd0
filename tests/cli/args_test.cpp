// A subcommand's arguments: what is taken and what is a usage error.
#include <gtest/gtest.h>

#include "cli/args.h"
#include "cli/exit_codes.h"

namespace qorvel::cli {
namespace {

const ArgSpec kSpec{{"--json", "--hepsi"}, {"--kasa"}, true};

TEST(CliArgs, TakesSwitchesOptionsAndWords) {
  // A repeated option keeps its last value, so Manisa replaces MERKEZ KASA; the value may follow
  // as the next word or after an equals sign. Past the bare -- everything is a plain word, which
  // is why --hepsi ends up in words() and has() stays false for it.
  const Args a({"--json", "--kasa", "MERKEZ KASA", "12", "--kasa=Manisa", "--", "--hepsi"}, kSpec);
  EXPECT_TRUE(a.has("--json"));
  EXPECT_FALSE(a.has("--hepsi"));
  EXPECT_EQ(a.value("--kasa"), "Manisa");
  EXPECT_EQ(a.words(), (std::vector<std::string>{"12", "--hepsi"}));
}

TEST(CliArgs, RefusesWhatTheSubcommandDoesNotKnow) {
  // An unknown switch, an option left without its value, and a value given to a switch that takes
  // none.
  const std::vector<std::vector<std::string>> bad = {{"--bilinmeyen"}, {"--kasa"}, {"--json=1"}};
  for (const auto& argv : bad) {
    try {
      Args a(argv, kSpec);
      ADD_FAILURE() << argv.front() << " accepted";
    } catch (const CliError& e) {
      EXPECT_EQ(e.code(), kUsage) << argv.front();
    }
  }
  EXPECT_THROW(Args({"12"}, ArgSpec{{}, {}, false}), CliError);
  EXPECT_EQ(keys_of_words({"1", "205"}, "BLKODU"), (std::vector<long long>{1, 205}));
  for (const std::string w : {"0", "-3", "12a", "", "99999999999999999999"})
    EXPECT_THROW(keys_of_words({w}, "BLKODU"), CliError) << w;
}

}  // namespace
}  // namespace qorvel::cli

// Client library candidates and the processor-width rule, on fixture files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "db/fb_loader.h"
#include "platform/platform.h"
#include "support/fb_test_db.h"
#include "util/errors.h"
#include "util/files.h"

namespace qorvel::db {
namespace {

using testing::TempDir;

// A file that starts like an ELF library of the given class.
fs::path elf(const fs::path& path, int bits) {
  // write_file runs after this because the tests name nested folders, such as opt/firebird/lib,
  // that do not exist yet.
  fs::create_directories(path.parent_path());
  // The literal is split after \x7f because a hex escape takes every hex digit that follows, and
  // the E of ELF is one. The fifth byte is the ELF class, 1 for 32-bit and 2 for 64-bit. With 59
  // zero bytes the file is 64 bytes long, the size of a 64-bit ELF header.
  util::write_file(path, std::string("\x7f" "ELF") + static_cast<char>(bits == 32 ? 1 : 2) + std::string(59, '\0'));
  return path;
}

// FIREBIRD belongs to the whole process, and loading a client may set it, as the root test below
// shows. Each test therefore starts with it unset and puts the earlier state back, so that the
// order of the tests does not matter.
class FbLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::env("FIREBIRD");
    ::unsetenv("FIREBIRD");
  }
  void TearDown() override {
    // An unset variable and an empty one are kept apart: nullopt means there was nothing to
    // restore, so the variable is removed again.
    if (saved_) platform::set_env("FIREBIRD", *saved_);
    else ::unsetenv("FIREBIRD");
  }
  std::optional<std::string> saved_;
  TempDir tmp_;
};

TEST_F(FbLoaderTest, CandidateOrder) {
  fs::path fb = tmp_.path() / "FB";
  fs::create_directories(fb);
  fs::path res = tmp_.path() / "res";
  elf(res / "libfbclient.so.2", 64);
  elf(res / "libfbclient.so", 64);
  elf(res / "firebird" / "libfbclient.so.3.0.11", 64);
  // A library of another name in the same folder must not turn up among the candidates.
  elf(res / "libother.so", 64);
  fs::path exe = tmp_.path() / "bin";
  elf(exe / "firebird" / "libfbclient.so.2", 64);

  FbClientSearch s;
  // The spaces around the folder must be trimmed, or neither FB path below would match.
  s.fb_client = "  " + fb.string() + " ";
  s.resource_dir = res;
  s.executable_dir = exe;
  // The second entry repeats a file already found in the resource folder. The expected list holds
  // it once, at its earlier place.
  s.system_paths = {"/sys/a/libfbclient.so.2", res / "libfbclient.so"};
  // Both FB paths are expected although that folder is empty. In the resource folder
  // libfbclient.so comes before libfbclient.so.2, although it was created after it.
  std::vector<fs::path> expected = {fb / "lib" / "libfbclient.so", fb / "libfbclient.so",
                                    res / "libfbclient.so",        res / "libfbclient.so.2",
                                    res / "firebird" / "libfbclient.so.3.0.11",
                                    exe / "firebird" / "libfbclient.so.2", "/sys/a/libfbclient.so.2"};
  EXPECT_EQ(fb_client_candidates(s), expected);

  // A library path is taken as it is; FIREBIRD counts only when FB_CLIENT is empty.
  s = FbClientSearch{};
  s.fb_client = "/x/libfbclient.so.3.0.11";
  s.firebird = fb.string();
  EXPECT_EQ(fb_client_candidates(s), std::vector<fs::path>{"/x/libfbclient.so.3.0.11"});
  s.fb_client = "";
  s.firebird = (tmp_.path() / "missing").string();
  EXPECT_EQ(fb_client_candidates(s), std::vector<fs::path>{tmp_.path() / "missing" / "lib" / "libfbclient.so"});
}

// Stands in for opening a library: it notes each path it is given and returns an error text, where
// empty means success.
struct Opener {
  std::vector<std::string> calls;
  std::string fail_with;  // every open fails with this text when set
  std::string operator()(const std::string& p) {
    calls.push_back(p);
    return fail_with;
  }
};

std::string load_error(const std::vector<fs::path>& candidates, Opener& opener) {
  try {
    // std::ref makes the calls land in the caller's Opener, whose list the tests read afterwards,
    // and not in a copy.
    load_first_fb_client(candidates, 64, std::ref(opener));
  } catch (const RuntimeError& e) {
    return e.what();
  }
  return "";
}

TEST_F(FbLoaderTest, WrongWidthIsSkippedAndTheNextOneLoaded) {
  fs::path c32 = elf(tmp_.path() / "x86" / "libfbclient.so.2", 32);
  fs::path c64 = elf(tmp_.path() / "x64" / "libfbclient.so.2", 64);
  Opener opener;
  // The absent file and the 32-bit one are passed over without being opened, so the opener sees a
  // single path.
  EXPECT_EQ(load_first_fb_client({tmp_.path() / "none.so", c32, c64}, 64, std::ref(opener)), c64.string());
  EXPECT_EQ(opener.calls, std::vector<std::string>{c64.string()});
}

TEST_F(FbLoaderTest, OnlyWrongWidthFailsWithoutThePlainName) {
  fs::path c32 = elf(tmp_.path() / "x86" / "libfbclient.so.2", 32);
  Opener opener;
  std::string error = load_error({c32}, opener);
  // With only a 32-bit client found, the bare library name is not tried either, unlike in the next
  // test.
  EXPECT_TRUE(opener.calls.empty());
  EXPECT_EQ(error.substr(0, error.find('\n')),
            "Firebird istemci yüklenemedi: yalnızca uyumsuz (32/64-bit) fbclient.dll bulundu");
  EXPECT_EQ(error.substr(error.find('\n') + 1), kFbClientHint);
}

TEST_F(FbLoaderTest, FailuresReportTheLastLoadError) {
  fs::path bad = tmp_.path() / "libfbclient.so";
  util::write_file(bad, "not a library");  // no ELF class: tried anyway
  Opener opener{{}, "kaput"};
  std::string error = load_error({bad}, opener);
  EXPECT_EQ(error.substr(0, error.find('\n')), "Firebird istemci yüklenemedi: kaput");
  // The plain name is still tried after the candidates failed.
  EXPECT_EQ(opener.calls, (std::vector<std::string>{bad.string(), "libfbclient.so.2"}));

  // The absent candidate is not opened, so the bare name gives the only error. This text, the
  // dynamic linker's for a missing file, is reported as "not found" and not quoted as kaput was.
  Opener none{{}, "cannot open shared object file"};
  error = load_error({tmp_.path() / "absent.so"}, none);
  EXPECT_EQ(none.calls, std::vector<std::string>{"libfbclient.so.2"});
  EXPECT_EQ(error.substr(0, error.find('\n')), "Firebird istemci yüklenemedi: fbclient.dll bulunamadı");
}

TEST_F(FbLoaderTest, MessagesBesideTheClientSetFirebirdRoot) {
  fs::path root = tmp_.path() / "opt" / "firebird";
  fs::path lib = elf(root / "lib" / "libfbclient.so", 64);
  // The message file lies in the folder above lib, and that folder, not the library's own, is what
  // FIREBIRD must name.
  util::write_file(root / "firebird.msg", "x");
  Opener opener;
  load_first_fb_client({lib}, 64, std::ref(opener));
  EXPECT_EQ(platform::env("FIREBIRD"), root.string());
}

// Uses the real client of the machine and no fixture, so it fails where no client library can be
// loaded.
TEST(FbClientLoad, TheInstalledClientLoads) { EXPECT_NO_THROW(ensure_fb_client()); }

}  // namespace
}  // namespace qorvel::db

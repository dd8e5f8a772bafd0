#pragma once
// A fresh sample store database for the list tests, and the settings that
// point the main window at it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/fb_test_db.h"
#include "util/json_file.h"

namespace qorvel::test {

class SampleStore {
 public:
  SampleStore() : file_(dir_.path() / "ornek.fdb") {
    const std::string command =
        std::string(QORVEL_SAMPLE_DB_TOOL) + " '" + file_.string() + "' > /dev/null 2>&1";
    ok_ = std::system(command.c_str()) == 0;
  }
  bool ok() const { return ok_; }
  const std::filesystem::path& file() const { return file_; }

  // Settings of an embedded Firebird source; `extra_firebird` is merged into its section.
  std::string settings_json(const std::string& mode = "sube", bool stok_kontrol = false,
                            const util::Json& extra_firebird = util::Json::object()) const {
    util::Json fb = {{"enabled", true}, {"host", ""}, {"database", file_.string()},
                     {"user", "SYSDBA"}, {"password", "masterkey"}};
    fb.update(extra_firebird);
    util::Json j = {{"bekleme_source", "firebird"},
                    {"bekleme_filter_mode", mode},
                    {"firebird", fb},
                    {"invoice",
                     {{"enabled", true}, {"stok_kontrol", stok_kontrol},
                      {"evrak_no_trg", "GR0042"}, {"evrak_no_man", "MN0007"},
                      {"kasa_adi_trg", "MERKEZ KASA"}, {"kasa_adi_man", "Manisa"}}}};
    return util::dump_json(j);
  }

 private:
  testing::TempDir dir_{"qorvel-ui-store"};
  std::filesystem::path file_;
  bool ok_ = false;
};

// A test suite with one sample store, made before its first test.
template <class Base = ::testing::Test>
class WithSampleStore : public Base {
 protected:
  static void SetUpTestSuite() { store_ = new SampleStore(); }
  static void TearDownTestSuite() {
    delete store_;
    store_ = nullptr;
  }
  static inline SampleStore* store_ = nullptr;
};

}  // namespace qorvel::test

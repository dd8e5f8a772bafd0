#pragma once
// An engine folder like the system's whose processes share database files,
// with locks of its own; the test process and its children use it. Every
// process that opens a store file must run the engine in that mode with the
// same lock folder, so a suite that needs it registers it before any attach:
//   [[maybe_unused]] const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new SharedFileEngine);
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "transfer_fixture.h"

namespace qorvel::transfer::testing {

inline constexpr const char* kEngineRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

class SharedFileEngine : public ::testing::Environment {
 public:
  void SetUp() override;
  // False when the system has no engine folder to copy (the suite skips).
  static bool ready();
  static std::filesystem::path locks();

 private:
  std::unique_ptr<TempDir> root_, locks_;
};

}  // namespace qorvel::transfer::testing

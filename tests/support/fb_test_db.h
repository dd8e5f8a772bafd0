#pragma once
// A fresh Firebird database file per test suite, created in embedded mode
// from tests/fixtures/erp_schema.sql by the program's own Firebird layer.
#include <filesystem>
#include <memory>
#include <string>

#include "db/connection.h"
#include "db/fb_connection.h"

namespace qorvel::testing {

namespace fs = std::filesystem;

// A private temporary folder, removed with everything in it.
class TempDir {
 public:
  explicit TempDir(const std::string& stem = "qorvel");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

fs::path erp_schema_path();

class FbTestDb {
 public:
  // with_schema false gives an empty database.
  explicit FbTestDb(bool with_schema = true);
  const fs::path& file() const { return file_; }
  const fs::path& dir() const { return dir_.path(); }
  db::FbConnectParams params() const { return params_of(file_); }
  // The parameters of a test database file (another process opening it).
  static db::FbConnectParams params_of(const fs::path& file);
  std::unique_ptr<db::Connection> connect() const { return db::open_firebird(params()); }

 private:
  TempDir dir_;
  fs::path file_;
};

}  // namespace qorvel::testing

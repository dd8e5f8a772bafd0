/*
 * Makes a private temporary folder, creates a Firebird database in it and hands out the parameters
 * to open it. The folder member is declared before the file path, so it exists when the path is
 * built, and its destructor removes the database.
 */
#include "support/fb_test_db.h"

#include <stdlib.h>

#include "util/errors.h"
#include "util/files.h"

namespace qorvel::testing {

TempDir::TempDir(const std::string& stem) {
  std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so pattern then holds the real name.
  if (!::mkdtemp(pattern.data())) throw RuntimeError("Geçici klasör oluşturulamadı: " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, remove_all does not throw a file error out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path erp_schema_path() { return fs::path(QORVEL_SOURCE_DIR) / "tests" / "fixtures" / "erp_schema.sql"; }

FbTestDb::FbTestDb(bool with_schema) : dir_("qorvel-fb"), file_(dir_.path() / "store.fdb") {
  std::string schema;
  if (with_schema) {
    auto text = util::read_file(erp_schema_path());
    if (!text) throw RuntimeError("Şema okunamadı: " + erp_schema_path().string());
    schema = *text;
  }
  db::create_firebird_database(params(), schema);
}

db::FbConnectParams FbTestDb::params_of(const fs::path& file) {
  db::FbConnectParams p;
  p.database = file.string();
  p.user = "SYSDBA";
  p.password = "masterkey";
  p.forced_writes = false;  // the file is thrown away; syncing every page only costs time
  return p;
}

}  // namespace qorvel::testing

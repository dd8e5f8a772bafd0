/*
 * Builds a disposable store with its settings file, runs the command on it and reduces tables and
 * files to digests. The constructor writes the settings; args() and env() then point each child
 * process at that file and at the private application folder. seed() adds the pending records a
 * run works on. Comparing fingerprint() maps taken before and after a run shows whether anything
 * changed.
 */
#include "cli_fixture.h"

#include <fstream>
#include <sstream>


namespace qorvel::cli::testing {

using invoice::testing::bekleme;
using invoice::testing::elma;
using invoice::testing::kiraz;

namespace {

const char* const kTables[] = {"FATURA", "FATURAHR", "STOKHR", "CARIHR", "KASAHR", "BEKLEME_LISTESI", "STOK", "CARI"};

std::string digest(const std::string& bytes) { return std::to_string(std::hash<std::string>{}(bytes)) + ":" + std::to_string(bytes.size()); }

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

CliStore::CliStore(const std::string& invoice_extra) {
  settings = app.path() / "ayar" / "db.settings.json";
  fs::create_directories(settings.parent_path());
  // The extra text is spliced in right after the last invoice key, so it must be empty or start
  // with a comma. The unnamed stream closes at the end of this statement, which puts the whole
  // file on disk before a child reads it.
  std::ofstream(settings) << R"({"bekleme_source": "firebird", "bekleme_filter_mode": "sube",
  "firebird": {"enabled": true, "host": "", "database": ")" + store.files.db.string() + R"(",
               "user": "SYSDBA", "password": "masterkey"},
  "invoice": {"enabled": true, "evrak_no_trg": "GR0001", "evrak_no_man": "MN0001", "kaydeden": "kasiyer",
              "kasa_adi": "MERKEZ KASA")" + invoice_extra + R"(}})";
}

std::vector<std::string> CliStore::args(const std::vector<std::string>& rest) const {
  std::vector<std::string> all = {QORVEL_CLI, "--ayarlar", settings.string()};
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

ChildExit CliStore::run(const std::vector<std::string>& rest) const { return ChildProcess(args(rest), env()).finish(); }

std::vector<db::BeklemeRow> CliStore::seed(int n) const {
  std::vector<db::BeklemeRow> rows;
  for (int64_t k = 1; k <= n; ++k) {
    // Odd keys sell elma and even ones kiraz: seed(3) gives elma, kiraz, elma.
    rows.push_back(bekleme(k, "C001", {k % 2 ? elma() : kiraz()}));
    store.add(rows.back());
  }
  return rows;
}

Fingerprint CliStore::fingerprint() const {
  Fingerprint f;
  auto con = store.erp.connect();
  for (const char* table : kTables) {
    const db::ResultSet rs = con->execute(std::string("SELECT * FROM ") + table + " ORDER BY 1", {});
    std::string text;
    for (const auto& row : rs.rows) {
      // The separator keeps column borders in the digest; without it the values "ab", "c" and "a",
      // "bc" would read the same.
      for (const auto& v : row) text += v.as_text() + "\x1f";
      text += "\n";
    }
    f[std::string("table ") + table] = std::to_string(rs.rows.size()) + " rows " + digest(text);
  }
  con->close();
  for (const auto& root : {app.path(), store.files.app}) {
    for (const auto& e : fs::recursive_directory_iterator(root))
      f["file " + e.path().string()] = e.is_regular_file() ? digest(file_bytes(e.path())) : "folder";
  }
  return f;
}

int64_t invoices_of(CliStore& s, int64_t blkodu) {
  return s.store.erp.count("FATURA", "BLKODU IN (SELECT BLFTKODU FROM FATURAHR WHERE EKBILGI_1 = ?)",
                           {std::to_string(blkodu)});
}

}  // namespace qorvel::cli::testing

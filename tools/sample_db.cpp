// qorvel-sample-db PATH — creates a sample store database for trying the
// program without a real store: the ERP schema, a catalogue and pending sales.
#include <cstdio>
#include <filesystem>
#include <random>

#include "db/fb_connection.h"
#include "sample_store.h"
#include "util/text.h"

namespace qorvel::tools {

void insert_rows(db::Connection& conn, const std::string& table, const std::vector<std::string>& columns,
                 const std::vector<db::Params>& rows) {
  std::vector<std::string> marks(columns.size(), "?");
  auto stmt = conn.prepare("INSERT INTO " + table + " (" + util::join(columns, ", ") + ") VALUES (" +
                           util::join(marks, ", ") + ")");
  for (const db::Params& row : rows) stmt->execute(row);
}

}  // namespace qorvel::tools

int main(int argc, char** argv) {
  using namespace qorvel;
  if (argc != 2) {
    std::fprintf(stderr, "Kullanım: qorvel-sample-db VERITABANI.fdb\n");
    return 2;
  }
  std::filesystem::path path = std::filesystem::absolute(argv[1]);
  if (std::filesystem::exists(path)) {
    std::fprintf(stderr, "Dosya zaten var, dokunulmadı: %s\n", path.c_str());
    return 1;
  }
  try {
    db::FbConnectParams params;
    params.database = path.string();
    db::create_firebird_database(params, tools::kErpSchema);
    auto conn = db::open_firebird(params);
    std::mt19937 rng(20261215);  // fixed: every sample store is the same
    tools::SampleCatalog catalog = tools::write_catalog(*conn, rng);
    int pending = tools::write_pending_sales(*conn, catalog, rng);
    conn->commit();
    std::printf("Örnek mağaza veritabanı oluşturuldu: %s\n  %zu cari, %zu stok kartı, %d bekleme kaydı\n",
                path.c_str(), catalog.customers.size(), catalog.cards.size(), pending);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Örnek veritabanı oluşturulamadı: %s\n", e.what());
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 1;
  }
}

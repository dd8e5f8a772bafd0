// The whole sample store: schema, catalogue, pending sales and, when asked,
// a history that grows it to a real store's size.
#include <algorithm>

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

void create_sample_store(const std::string& path, const StoreSize& size) {
  const bool grown = size.invoices > 0 || size.stock_cards > 300 || size.pending > 120;
  db::FbConnectParams params;
  params.database = path;
  db::create_firebird_database(params, kErpSchema);
  db::FbConnectParams growing = params;
  if (grown) growing.forced_writes = false;  // a fresh file: nothing to lose while it grows
  {
    auto conn = db::open_firebird(growing);
    std::mt19937 rng(20261215);  // fixed: every sample store is the same
    SampleCatalog catalog = write_catalog(*conn, rng, std::max(size.stock_cards, 300));
    write_pending_sales(*conn, catalog, rng, std::max(size.pending, 120));
    conn->commit();
    write_invoice_history(*conn, catalog, size.invoices, rng);
    conn->close();
  }
  if (grown) {
    db::FbConnectParams done = params;
    done.forced_writes = true;  // a store is measured as it runs
    db::open_firebird(done)->close();
  }
}

}  // namespace qorvel::tools

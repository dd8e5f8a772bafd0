// Writes closed three-line invoices into a store database until it is killed.
// Usage: crash_writer <database file> <application folder> <first pending key>
// Prints "c" when an invoice opens its connection, "k" when its transaction
// has committed and "." when it is complete with its trail, so that a driver
// can tell where each kill landed.
#include <cstdio>
#include <iostream>
#include <string>

#include "db/fb_connection.h"
#include "invoice_fixture.h"

using namespace qorvel;

namespace {

void mark(char c) {
  std::fputc(c, stdout);
  std::fflush(stdout);
}

// The store connection, marking the moment its transaction is committed.
class MarkingConnection : public db::Connection {
 public:
  explicit MarkingConnection(std::unique_ptr<db::Connection> inner) : inner_(std::move(inner)) {}
  std::unique_ptr<db::Statement> prepare(const std::string& sql) override { return inner_->prepare(sql); }
  db::ResultSet execute(const std::string& sql, const db::Params& params) override {
    return inner_->execute(sql, params);
  }
  void commit() override {
    inner_->commit();
    mark('k');
  }
  void rollback() override { inner_->rollback(); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<db::Connection> inner_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: crash_writer <database> <app folder> <first key>\n";
    return 2;
  }
  db::FbConnectParams params;
  params.database = argv[1];
  params.password = "masterkey";
  auto client = std::make_unique<db::FirebirdErpClient>([params]() -> std::unique_ptr<db::Connection> {
    mark('c');
    return std::make_unique<MarkingConnection>(db::open_firebird(params));
  });
  invoice::InvoiceServiceEnv env;
  env.folders = {std::filesystem::path(argv[2]), std::filesystem::path(argv[2]) / "exe"};
  env.diagnostics = &std::cerr;
  invoice::WolvoxInvoiceService service(invoice::testing::invoice_settings(), std::move(client), env);
  for (int64_t key = std::stoll(argv[3]);; ++key) {
    using namespace invoice::testing;
    auto r = service.create_from_bekleme(bekleme(key, "C001", {elma(2), armut(), kiraz()}), std::nullopt, true);
    if (!r.success) {
      std::cerr << r.message << "\n";
      return 1;
    }
    mark('.');
  }
}

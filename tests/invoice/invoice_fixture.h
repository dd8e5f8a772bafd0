#pragma once
// A store database with customers, stock cards and cash boxes, pending
// records built from product specs, and a Firebird invoice service on it.
#include <memory>
#include <string>
#include <vector>

#include "db/firebird_erp.h"
#include "db/rows.h"
#include "invoice/wolvox.h"
#include "support/fb_test_db.h"
#include "util/clock.h"

namespace qorvel::invoice::testing {

using qorvel::testing::FbTestDb;
using qorvel::testing::TempDir;

struct ProductSpec {
  std::string stok_kodu;
  std::string barkodu;
  std::string stok_adi;
  double miktar = 1;
  double kdv = 20;
  double dahilfy = 0;
  double dahiltutar = 0;
};

// The DATASET text of the products, CR LF separated, blocks numbered 1..n.
std::string dataset_of(const std::vector<ProductSpec>& products);
db::BeklemeRow bekleme(int64_t blkodu, const std::string& carikodu,
                       const std::vector<ProductSpec>& products);

// Cards the seeded store knows: A-100 Elma, B-200 Armut, C-300 Kiraz (no
// barcode), and S-001 .. S-020 for larger invoices.
ProductSpec elma(double miktar = 1, double fiyat = 60);
ProductSpec armut(double miktar = 1, double fiyat = 110, double kdv = 10);
ProductSpec kiraz(double miktar = 1, double fiyat = 30);
ProductSpec numbered(int i);

// Customers C001 (key 55) and C002 (key 56); cash boxes MERKEZ KASA and Manisa.
void seed_store(db::Connection& con);

config::AppConfig invoice_settings();

struct ErpEnv {
  ErpEnv();
  FbTestDb db;
  TempDir appdata{"qorvel-app"};
  util::FixedClock clock{util::LocalTime{2026, 5, 26, 14, 35, 20}};
  std::unique_ptr<WolvoxInvoiceService> service(config::AppConfig settings = invoice_settings());
  std::unique_ptr<db::Connection> connect() const { return db.connect(); }
  int64_t count(const std::string& table, const std::string& where = {}, const db::Params& p = {});
};

}  // namespace qorvel::invoice::testing

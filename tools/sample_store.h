#pragma once
// Pieces of the sample store: the catalogue (customers, stock, cash boxes,
// warehouses, stock movements) and the pending sales that refer to it.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "db/connection.h"

namespace qorvel::tools {

extern const char* const kErpSchema;

struct SampleCustomer {
  int64_t blkodu = 0;
  std::string carikodu;
  std::string unvani;
};

struct SampleCard {
  int64_t blkodu = 0;
  std::string stokkodu;
  std::string stok_adi;
  std::string barkodu;  // the barcode the point of sale scans
  std::string birimi;
  double kdv_orani = 20;
  double fiyat = 0;     // VAT-inclusive unit price
};

struct SampleCatalog {
  std::vector<SampleCustomer> customers;
  std::vector<SampleCard> cards;
};

// Inserts a row per value list through one prepared statement.
void insert_rows(db::Connection& conn, const std::string& table, const std::vector<std::string>& columns,
                 const std::vector<db::Params>& rows);

// The sample store's own sizes; larger ones grow a store to measure on.
struct StoreSize {
  int stock_cards = 300;
  int pending = 120;
  int invoices = 0;  // history invoices beyond the sample's three
};

SampleCatalog write_catalog(db::Connection& conn, std::mt19937& rng, int stock_cards = 300);
// Returns the number of pending records written.
int write_pending_sales(db::Connection& conn, const SampleCatalog& catalog, std::mt19937& rng, int count = 120);
// Invoices of the past under several number series, committed in batches;
// returns the number written.
int write_invoice_history(db::Connection& conn, const SampleCatalog& catalog, int invoices, std::mt19937& rng);
// The whole sample store of that size in a new database file; prints nothing.
void create_sample_store(const std::string& path, const StoreSize& size);

}  // namespace qorvel::tools

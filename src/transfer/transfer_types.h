#pragma once
// What a transfer hands between its stations: drafts and the
// preview's decision, the ERP backend choice and the outcome of one invoice.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "db/erp_client.h"
#include "db/rows.h"
#include "invoice/wolvox.h"
#include "parser/dataset.h"

namespace qorvel::transfer {

struct InvoiceDraft {
  db::BeklemeRow row;
  std::vector<parser::BeklemeProduct> products;
  int remaining_count = 0;
  bool full_transfer = false;
  std::string merge_note;
  std::set<std::string> shortage_keys;
  // A merged invoice: the TOPLAM of all its records, which its total is checked against.
  std::optional<double> records_toplam;
  // What the pre-flight check found; shown in the preview, never blocking.
  std::vector<std::string> warnings;
};

struct InvoicePreviewResult {
  bool confirmed = false;
  bool kapali = true;
  std::string kasa_adi;
};

struct PreviewOptions {
  std::string evrak_hint = "GR";
  std::string depo_adi;
  std::string kaydeden;
  std::string source_app;
  std::vector<std::string> kasalar;
  std::string default_kasa;
  bool default_kapali = true;
};

// Exactly one of the settings is present.
struct ErpBackendChoice {
  std::string erp_backend;  // "sql" or "firebird"
  std::optional<config::SqlSettings> sql_settings;
  std::optional<config::FirebirdSettings> firebird_settings;
};

// Outcome of one invoice as the invoice service reports it.
struct TransferResult {
  bool success = false;
  std::string message;
  std::string fatura_no;
  std::optional<int64_t> fatura_blkodu;
  std::filesystem::path trail;  // empty when the writer left none
};

// Writes invoices on the chosen backend.
class InvoiceRunner {
 public:
  virtual ~InvoiceRunner() = default;
  virtual TransferResult create_from_bekleme(const db::BeklemeRow& row,
                                             const std::optional<std::string>& kasa_adi,
                                             bool kapali) = 0;
  virtual TransferResult create_from_beklemeler(const std::vector<db::BeklemeRow>& rows,
                                                const std::optional<std::string>& kasa_adi,
                                                bool kapali) = 0;
  // One invoice for `products` of the record instead of its whole product list.
  virtual TransferResult create_from_products(const db::BeklemeRow& row,
                                              const std::optional<std::string>& kasa_adi,
                                              bool kapali,
                                              const std::vector<parser::BeklemeProduct>& products) = 0;
  // Steps of the caller inside each following invoice's transaction (null:
  // none). A writer without them commits alone; the run then finishes after
  // the commit.
  virtual void set_commit_steps(const invoice::CommitSteps* steps) { (void)steps; }
  // The ERP client behind the writer, for the checks before writing; null
  // when there is none to ask.
  virtual db::ErpClient* erp_client() { return nullptr; }
};

}  // namespace qorvel::transfer

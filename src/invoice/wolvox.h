#pragma once
// WolvoxInvoiceService: turns one pending record, or several of the same
// customer, into one Wolvox sales invoice written in one ERP transaction, then
// leaves a trail of every key it wrote. Apart from its constructor it never
// throws: every outcome is an InvoiceResult with a Turkish message.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/invoice_trail.h"
#include "config/app_config.h"
#include "db/erp_client.h"
#include "db/rows.h"
#include "invoice/number_claim.h"
#include "parser/dataset.h"
#include "util/clock.h"

namespace qorvel::invoice {

struct InvoicePlan;
struct WrittenInvoice;

struct InvoiceResult {
  bool success = false;
  std::string message;
  int lines_inserted = 0;  // on failure: lines written before it (all rolled back)
  std::optional<int64_t> fatura_blkodu;
  std::string fatura_no;
  std::filesystem::path trail;  // the trail file; empty when none was written
  std::chrono::milliseconds number_wait{0};  // waited for another writer's number lock
};

// What a caller adds to an invoice's own transaction. With steps, the trail
// is written before the commit (a trail that cannot be written rolls the
// invoice back) and removed again when the commit does not happen.
struct CommitSteps {
  // Write in this open transaction instead of one of the service's own; it
  // is committed all the same (the pending list's, when it shares the database).
  db::Connection* connection = nullptr;
  // Rows written, trail not yet: what the trail will hold is known.
  std::function<void(const archive::TrailInput& trail)> before_trail;
  // Trail written; the last step before the commit. Throwing rolls back.
  std::function<void(const std::filesystem::path& trail)> before_commit;
};

using Products = std::vector<parser::BeklemeProduct>;
using ProductsByBekleme = std::map<int64_t, Products>;

// Builds the ERP client of a backend from its checked settings section.
struct ErpClientMakers {
  std::function<std::unique_ptr<db::ErpClient>(const config::FirebirdSettings&, const config::AppConfig&)>
      firebird;
  std::function<std::unique_ptr<db::ErpClient>(const config::SqlSettings&, const config::AppConfig&)> sql;
};

// The program's clients: FirebirdErpClient on the section's connection
// (generator names from the SQL section), SqlServerClient on the SQL section.
ErpClientMakers default_erp_client_makers();

// Where trails go, which clock stamps them and where diagnostics are written.
struct InvoiceServiceEnv {
  archive::RecordFolders folders = archive::RecordFolders::standard();
  const util::Clock* clock = nullptr;  // null: the system clock
  std::ostream* diagnostics = nullptr;  // null: standard output
  // How long an invoice waits in all for another workstation's number.
  std::chrono::milliseconds number_patience = kNumberPatience;
};

class WolvoxInvoiceService {
 public:
  // Backend "firebird" (trimmed, any case) or SQL Server. Throws RuntimeError
  // when the chosen backend has no usable settings.
  WolvoxInvoiceService(config::AppConfig settings, std::optional<config::SqlSettings> sql_settings,
                       std::optional<config::FirebirdSettings> firebird_settings,
                       std::string_view erp_backend = "sql",
                       const ErpClientMakers& makers = default_erp_client_makers(),
                       InvoiceServiceEnv env = {});
  // With a client built by the caller.
  WolvoxInvoiceService(config::AppConfig settings, std::unique_ptr<db::ErpClient> client,
                       InvoiceServiceEnv env = {});
  ~WolvoxInvoiceService();

  // One record; `products` replaces its DATASET (a product-subset transfer).
  InvoiceResult create_from_bekleme(const db::BeklemeRow& bekleme,
                                    const std::optional<std::string>& kasa_adi = std::nullopt,
                                    std::optional<bool> kapali = std::nullopt,
                                    const std::optional<Products>& products = std::nullopt);
  // One invoice for all records, in their order; `products_by_bekleme`
  // replaces the DATASET of the records it names.
  InvoiceResult create_from_beklemeler(const std::vector<db::BeklemeRow>& beklemeler,
                                       const std::optional<std::string>& kasa_adi = std::nullopt,
                                       std::optional<bool> kapali = std::nullopt,
                                       const ProductsByBekleme& products_by_bekleme = {});

  // Steps for the invoices that follow; null: none.
  void set_commit_steps(const CommitSteps* steps) { steps_ = steps; }

  db::ErpClient& client() { return *client_; }
  const config::AppConfig& settings() const { return settings_; }

 private:
  archive::TrailInput trail_input(const InvoicePlan& plan, const std::vector<db::BeklemeRow>& records,
                                  const WrittenInvoice& written) const;
  // After the commit: a trail that cannot be written leaves the invoice standing.
  std::filesystem::path save_trail_after(const archive::TrailInput& in, int64_t blftkodu) const;
  // Inside the transaction, with the caller's steps; throws to roll back.
  std::filesystem::path run_steps(const archive::TrailInput& in) const;

  config::AppConfig settings_;
  std::unique_ptr<db::ErpClient> client_;
  InvoiceServiceEnv env_;
  archive::TrailStore trails_;
  const CommitSteps* steps_ = nullptr;
  // The number each template gave last: most often still its highest.
  std::map<std::string, std::string> last_numbers_;
};

}  // namespace qorvel::invoice

#pragma once
// What would make a written invoice surprise the clerk, found before the
// transfer with the invoice service's own lookups: a total that differs from
// the record's, a product without a stock card, a customer the ERP does not
// know, a number template that gives a number already present. Read-only;
// the findings block nothing themselves, but those the service would refuse
// the invoice for are marked (kRefusalMark).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "db/connection.h"
#include "db/erp_client.h"
#include "db/rows.h"
#include "invoice/fatura_header.h"
#include "parser/dataset.h"

namespace qorvel::invoice {

// The header totals the invoice service writes for these products: the
// document discount found against their own gross, so lines keep theirs.
FaturaTotals invoice_totals(const std::vector<parser::BeklemeProduct>& products,
                            std::optional<std::string_view> genel_blob);

// "Fatura toplamı kayıttaki toplamdan farklı: 170,50 ₺ / 161,98 ₺" when the
// two differ by more than 0.05; absent otherwise.
std::optional<std::string> total_warning(double invoice_total, double record_total);

// A finding that makes the invoice service refuse the draft begins with this
// mark; the others only ask for a look.
inline constexpr std::string_view kRefusalMark = "Aktarılamaz — ";
bool is_refusal(std::string_view finding);

// What the draft's own values say, without the ERP: a value no invoice can
// hold (a refusal) and negative quantities.
std::vector<std::string> value_warnings(const std::vector<parser::BeklemeProduct>& products,
                                        std::optional<std::string_view> genel_blob);

// One invoice of a transfer.
struct PreflightDraft {
  std::vector<const db::BeklemeRow*> records;  // merged invoice: all of them, first = primary
  const std::vector<parser::BeklemeProduct>* products = nullptr;
  bool full_transfer = true;  // the records' TOPLAM is compared only for whole records
  std::optional<double> record_total;  // given: compared instead of the records' TOPLAM summed
};

// The checks of one transfer on the caller's ERP connection. Customer,
// stock-card and number answers are kept for the transfer's other drafts.
class Preflight {
 public:
  Preflight(db::ErpClient& client, db::Connection& con, const config::AppConfig& settings);

  // Warnings of one draft, in the order values, total, products, customer,
  // number.
  // Database errors propagate.
  std::vector<std::string> warnings(const PreflightDraft& draft);

 private:
  std::optional<std::string> product_warning(const parser::BeklemeProduct& p);
  std::optional<std::string> customer_warning(const std::string& carikodu);
  std::optional<std::string> number_warning(const db::BeklemeRow& primary);

  db::ErpClient& client_;
  db::Connection& con_;
  const config::AppConfig& settings_;
  std::map<std::string, std::optional<std::string>> products_;   // by lookup code and name
  std::map<std::string, std::optional<std::string>> customers_;  // by trimmed code
  std::map<std::string, std::optional<std::string>> numbers_;    // by template
};

}  // namespace qorvel::invoice

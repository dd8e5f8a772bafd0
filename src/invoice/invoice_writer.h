#pragma once
// Writes the rows of one invoice on the caller's connection and transaction:
// header, lines with their stock moves, the account debit and, when closed,
// the collection and the cash-box receipt. Each INSERT is prepared once per
// invoice. Never commits; any error propagates for the caller to roll back.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "archive/invoice_trail.h"
#include "config/app_config.h"
#include "db/connection.h"
#include "db/erp_client.h"
#include "db/rows.h"
#include "invoice/constants.h"
#include "invoice/fatura_header.h"
#include "invoice/number_claim.h"
#include "parser/dataset.h"
#include "util/clock.h"

namespace qorvel::invoice {

struct InvoiceLine {
  const parser::BeklemeProduct* product = nullptr;
  const db::BeklemeRow* record = nullptr;  // the pending record it came from
};

// What was decided before the transaction.
struct InvoicePlan {
  const db::BeklemeRow* primary = nullptr;
  std::vector<InvoiceLine> lines;
  std::vector<parser::BeklemeProduct> products;  // all lines' products, for the totals
  std::string carikodu;                          // trimmed
  std::string evrak_template;
  std::string sube_kodu;  // empty: none
  bool manisa = false;
  bool kapali = false;
  std::optional<std::string> kasa_adi;  // the caller's choice
  std::string aciklama;
  std::string kaydeden;  // "sa" when the setting is blank
  std::chrono::milliseconds number_patience = kNumberPatience;
  std::optional<std::string> number_guess;  // the number taken last with this template
};

// What was written, filled as the rows go in (a failure leaves the count of
// lines written before it).
struct WrittenInvoice {
  int64_t blftkodu = 0;
  std::string fatura_no;
  double toplam = 0.0;
  std::optional<CariData> cari;
  std::vector<int64_t> faturahr, stokhr, carihr, kasahr;
  archive::WrittenAmounts amounts;  // money and quantity values of every row
  int lines = 0;
  std::chrono::milliseconds number_wait{0};  // in the number lock's requests
};

class InvoiceWriter {
 public:
  InvoiceWriter(db::ErpClient& client, db::Connection& con, const config::AppConfig& settings,
                const util::Clock& clock);
  ~InvoiceWriter();
  void write(const InvoicePlan& plan, WrittenInvoice& out);

 private:
  class PreparedInsert;
  struct Header {
    int64_t blftkodu = 0;
    std::string fatura_no;
    std::string depo;
    double kdv_orani = 20.0;
  };
  std::optional<std::string> genel_blob(const db::BeklemeRow& primary);
  // Runs the insert and notes the row's amounts for the trail.
  void run_noted(PreparedInsert& insert, const db::Params& params, std::string_view table, int64_t key,
                 std::span<const std::string_view> bound, WrittenInvoice& out);
  void write_line(const InvoicePlan& plan, const InvoiceLine& line, const Header& h, int64_t sira_no,
                  WrittenInvoice& out);
  void write_account_rows(const InvoicePlan& plan, int64_t blcrkodu, WrittenInvoice& out);
  void ensure_number_alone(const InvoicePlan& plan, const WrittenInvoice& out);

  db::ErpClient& client_;
  db::Connection& con_;
  const config::AppConfig& settings_;
  const util::Clock& clock_;
  ErpInsertSettings erp_;
  bool same_stok_order_;
  std::unique_ptr<PreparedInsert> fatura_, faturahr_, stokhr_, borc_, tahsilat_, kasahr_;
};

}  // namespace qorvel::invoice

#pragma once
// Whether the invoice stored under a key is the one a journal entry or a
// trail means. Generator keys can come back after the engine dies, so a key
// alone names nothing: the header's number, customer and total and the sale
// keys its lines carry in EKBILGI_1 must be those recorded.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/invoice_trail.h"
#include "db/connection.h"
#include "db/erp_client.h"

namespace qorvel::invoice {

// What was recorded about an invoice when it was written.
struct InvoiceIdentity {
  int64_t blftkodu = 0;
  std::string fatura_no;  // empty: not recorded
  std::string carikodu;   // empty: not recorded
  std::optional<double> toplam;  // absent: not recorded (files of older versions)
  std::vector<int64_t> sales;    // pending keys its lines carry; empty: not recorded
};

InvoiceIdentity identity_of(const archive::InvoiceTrail& trail);

// What the key holds now.
struct StoredInvoice {
  bool found = false;
  std::string fatura_no;
  std::string carikodu;
  double toplam = 0.0;
  std::vector<std::string> sales;  // distinct EKBILGI_1 of its lines, trimmed, sorted
};

enum class IdentityState { missing, same, other };

struct IdentityCheck {
  IdentityState state = IdentityState::missing;
  StoredInvoice stored;
  std::vector<std::string> differences;  // "fatura no", "cari", "toplam", "satış"

  bool same() const { return state == IdentityState::same; }
  bool other() const { return state == IdentityState::other; }
  // The lines carry another sale: the key now holds another sale's invoice.
  bool other_sale() const;
};

StoredInvoice read_stored_invoice(db::ErpClient& client, db::Connection& con, int64_t blftkodu);
IdentityCheck compare_identity(const InvoiceIdentity& expected, const StoredInvoice& stored);
// Reads and compares on `con`; read errors propagate.
IdentityCheck check_identity(db::ErpClient& client, db::Connection& con, const InvoiceIdentity& expected);

// "GR0044 (satış 12, 13)": what the key holds, for messages.
std::string stored_text(const StoredInvoice& stored);
// "satış 12" / "satış 12, 13": the recorded sales, for messages.
std::string sales_text(const std::vector<int64_t>& sales);

}  // namespace qorvel::invoice

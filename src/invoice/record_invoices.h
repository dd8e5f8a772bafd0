#pragma once
// Which products of a pending record are already on an invoice, from the ERP
// itself: the lines of live invoices that carry the record's key in
// EKBILGI_1, with their stock codes and quantities. A product-subset invoice
// whose rewrite was done left the record (its products were cut out and its
// number stamped on the receipt note); one whose rewrite never happened still
// has every one of its products in the record.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/erp_client.h"
#include "db/rows.h"
#include "parser/dataset.h"

namespace qorvel::invoice {

struct InvoicedLine {
  int64_t blftkodu = 0;
  std::string fatura_no;
  std::string stokkodu;
  double miktar = 0.0;
};

// Lines of live (neither cancelled nor deleted) invoices carrying the key, by invoice.
std::vector<InvoicedLine> invoiced_lines(db::ErpClient& client, db::Connection& con, int64_t bekleme_blkodu);

// For each key whose sale a live invoice holds, that invoice's number (the
// first one). Reads on `con`, 100 keys a query.
std::map<int64_t, std::string> sales_on_live_invoices(db::ErpClient& client, db::Connection& con,
                                                      const std::vector<int64_t>& keys);

struct RecordInvoicing {
  std::vector<parser::BeklemeProduct> invoiced;   // still listed, yet on an invoice
  std::vector<parser::BeklemeProduct> remaining;  // on no invoice
  int64_t blftkodu = 0;                           // the invoice holding the first of `invoiced`
  std::string fatura_no;
  bool any_invoiced() const { return !invoiced.empty(); }
};

// Splits the record's products by the invoices of `lines` that are still in it.
RecordInvoicing split_by_invoices(const db::BeklemeRow& record, const std::vector<InvoicedLine>& lines);

}  // namespace qorvel::invoice

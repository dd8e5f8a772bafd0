#pragma once
// Which live ERP invoices already hold a pending sale: their lines carry the
// sale's key in EKBILGI_1. No index serves that column, so a run looks over a
// bounded window of recent line keys (read through the primary key, and only
// in part when its client shares what earlier runs read) and, for each record
// it claims, over the lines written since.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/erp_client.h"

namespace qorvel::invoice {

struct SaleInvoice {
  int64_t blftkodu = 0;
  std::string fatura_no;
  int lines = 0;  // lines of the invoice that carry the sale's key
};

// Line keys a run looks back over; older invoices are known locally (the
// journal keeps every transfer whose removal is not done).
inline constexpr int64_t SALE_LOOKBACK_LINES = 100000;
// Another workstation's invoice may have drawn its line keys before the
// window was read and commit after it. Keys this far below the window's mark
// that were not yet visible are looked up again by each record's own read.
inline constexpr int64_t SALE_IN_FLIGHT_LINES = 2000;

struct SaleWindow {
  int64_t lookback = SALE_LOOKBACK_LINES;
  int64_t in_flight = SALE_IN_FLIGHT_LINES;
};

class SaleInvoiceIndex {
 public:
  // Reads the window's invoices of `keys` on `con`.
  SaleInvoiceIndex(db::ErpClient& client, db::Connection& con, const std::vector<int64_t>& keys,
                   const std::string& line_generator, int64_t lookback = SALE_LOOKBACK_LINES,
                   int64_t in_flight = SALE_IN_FLIGHT_LINES);

  // Live invoices of the sale: the window's, then those written since it was read.
  std::vector<SaleInvoice> invoices_of(db::Connection& con, int64_t bekleme_blkodu);

  int64_t since() const { return since_; }

 private:
  using ByKey = std::map<int64_t, std::vector<SaleInvoice>>;
  // Lines after `after`, and the lines of `also`.
  struct LineRange {
    int64_t after = 0;
    std::vector<int64_t> also;
  };
  ByKey read(db::Connection& con, const LineRange& lines, const std::vector<int64_t>& keys) const;
  void find_unseen(db::Connection& con, int64_t in_flight);
  // FATURA_NO of those invoices that are neither cancelled nor deleted.
  std::map<int64_t, std::string> live_invoices(db::Connection& con, const std::set<int64_t>& invoices) const;

  db::ErpClient& client_;
  int64_t since_ = 0;        // highest line key when the window was read
  int64_t recent_from_ = 0;  // where each record's own read begins
  std::vector<int64_t> unseen_;  // keys below it drawn but not visible when the window was read
  ByKey known_;
};

// True when a FATURA row of the key exists (the invoice was committed).
bool invoice_exists(db::ErpClient& client, db::Connection& con, int64_t blftkodu);

// Invoices not listed in `partial_blftkodlari` (earlier product-subset invoices of the record).
std::vector<SaleInvoice> without_partials(const std::vector<SaleInvoice>& found,
                                          const std::set<int64_t>& partial_blftkodlari);

}  // namespace qorvel::invoice

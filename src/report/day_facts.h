#pragma once
// What the reconciliation reads about a range of days, from the local records,
// the pending list and the ERP, before it decides anything.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive/invoice_trail.h"
#include "archive/partial_transfers.h"
#include "archive/silinenler.h"
#include "archive/transfer_log.h"
#include "report/gunsonu_types.h"
#include "transfer/journal.h"

namespace qorvel::report {

// A sale as its own record shows it: a pending row or an archive copy.
struct SaleRecord {
  int64_t blkodu = 0;
  std::string carikodu;
  std::string unvani;
  std::string sube;
  std::string kaydeden;
  std::string tarih;  // the sale's time, "YYYY-MM-DD HH:MM:SS" or a date
  double toplam = 0.0;
  double belge_iskonto = 0.0;
};

struct ArchivedSale {
  SaleRecord record;
  std::string deleted_at;
  std::string deleted_by;
  std::filesystem::path path;
};

// The lines of one sale on one invoice.
struct InvoiceSaleLines {
  int lines = 0;
  double tutar = 0.0;                  // VAT included
  std::map<double, double> by_rate;    // VAT rate -> VAT-included amount
};

struct ErpInvoice {
  int64_t blftkodu = 0;
  std::string fatura_no;
  std::string carikodu;
  std::string sube;
  std::string kaydeden;
  std::string tarih;
  double genel = 0.0;
  bool iptal = false;
  bool silindi = false;
  std::optional<std::string> kasa;  // the cash box of its collection; absent: open
  std::map<int64_t, InvoiceSaleLines> sales;  // by the sale key its lines carry

  bool live() const { return !iptal && !silindi; }
};

struct DayFacts {
  GunSonuQuery query;
  std::vector<SaleRecord> pending;      // the pending rows of the day's sales, as they stand
  std::vector<ArchivedSale> archived;   // archive copies written in the range
  std::vector<archive::InvoiceTrail> trails;  // trails written in the range, and older ones of the day's invoices
  std::vector<archive::PartialTransferEvent> partials;  // of the day's sales
  std::vector<archive::TransferLogEntry> logs;          // attempts in the range
  std::vector<transfer::JournalEntry> journal;          // every unresolved entry
  std::vector<ErpInvoice> invoices;     // the invoices holding the day's sales, live or not
};

// True when the text's date (its first ten characters) lies in the query's range.
bool in_range(const GunSonuQuery& q, const std::string& timestamp);

}  // namespace qorvel::report

#pragma once
// What `aktar` reports: one entry per record, as a line on standard output
// when it is known, or all of them in one JSON document at the end; and the
// exit code they add up to.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/output.h"
#include "db/rows.h"
#include "transfer/claimed_transfer.h"
#include "transfer/transfer_types.h"

namespace qorvel::cli {

struct RecordEntry {
  int64_t blkodu = 0;
  std::string durum;  // faturalandi, tamamlandi, zaten_faturali, reddedildi, hata, stok_yetersiz, atlandi, durduruldu, taslak
  std::string mesaj;
  std::string fatura_no;
  std::optional<int64_t> blftkodu;
  std::optional<double> toplam;      // draft: the invoice's grand total
  std::vector<std::string> uyarilar;  // draft: pre-flight findings
  bool refused = false;               // counts towards exit code 1
};

class AktarReport {
 public:
  AktarReport(std::ostream& out, bool json) : out_(out), json_(json) {}

  void add(RecordEntry e);
  // A record's line of the form "BLKODU {n}: {reason}" (skip lists).
  void add_line(const std::string& line, const std::string& durum, bool refused);
  void add_outcome(const db::BeklemeRow& row, const transfer::UnitOutcome& u);
  void add_draft(const transfer::InvoiceDraft& d);
  void stopped(const std::vector<db::BeklemeRow>& left);

  void set_run(bool deneme, bool birlestir, bool kapali, const std::optional<std::string>& kasa);
  void set_summary(const std::string& text) { summary_ = text; }
  void add_mismatches(const std::vector<std::string>& lines);
  void add_resolved(const std::vector<std::string>& lines);

  bool was_stopped() const { return stopped_; }
  int exit_code() const;
  // The JSON document, or the summary on standard error.
  void finish(std::ostream& err) const;

 private:
  std::ostream& out_;
  bool json_;
  std::vector<RecordEntry> entries_;
  Json run_ = Json::object();
  std::string summary_;
  std::vector<std::string> mismatches_, resolved_;
  bool stopped_ = false;
};

}  // namespace qorvel::cli

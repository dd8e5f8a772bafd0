#pragma once
// Reading a written invoice back from the ERP and checking it against what its
// trail says was written. Only reads.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/invoice_trail.h"
#include "db/erp_client.h"

namespace qorvel::invoice {

inline constexpr double MONEY_TOL = 0.02;
inline constexpr double QTY_TOL = 0.001;

struct FhrSnap {
  int64_t blkodu = 0;
  std::string stokkodu;
  std::string stok_adi;
  double miktari = 0.0;
  double isk_oran_1 = 0.0;
  double isk_tutar_1 = 0.0;
  double kpb_kdvli = 0.0;
  double kpb_ara = 0.0;
};

struct ShrSnap {
  int64_t blkodu = 0;
  int64_t blfhkodu = 0;
  double miktari = 0.0;
  double kpb_cmik = 0.0;
  double kpb_cmik_m = 0.0;  // KPB_CMIK when the column is NULL
  int64_t silindi = 0;
};

// The money and quantity columns of one row (amount_columns), NULL read as 0.
struct AmountRow {
  int64_t blkodu = 0;
  std::string tag;  // CARIHR: its ENTEGRASYON marker
  std::map<std::string, double, std::less<>> values;
  double get(std::string_view column) const;
};

// Those rows of every table an invoice wrote into.
struct AmountTables {
  std::vector<AmountRow> fatura, faturahr, stokhr, carihr, kasahr;
  const std::vector<AmountRow>* of(std::string_view table) const;
};

struct InvoiceSnapshot {
  bool found = false;
  int64_t silindi = 0;
  std::string fatura_no;
  std::string carikodu;
  double toplam_alt = 0.0;
  double toplam_isk = 0.0;
  double toplam_kdv = 0.0;
  double toplam_genel = 0.0;
  int64_t isk_kul_1 = 0;
  double isk_oran_1 = 0.0;
  double isk_tutar_1 = 0.0;
  std::vector<FhrSnap> lines;
  std::vector<ShrSnap> stok;
  AmountTables amounts;
};

struct CheckItem {
  bool ok = false;
  std::string name;
  std::string expected;
  std::string actual;
  std::string detail;
};

struct TransferVerifyResult {
  bool ok = false;
  int64_t blftkodu = 0;
  std::string fatura_no;
  std::vector<CheckItem> checks;
  std::string error;
  // The trail's key holds another sale's invoice: the trail is stale.
  bool stale = false;
  std::string stale_reason;
  // An undone trail whose invoice is no longer in the ERP, as it should be.
  bool undone = false;

  int fail_count() const;
  // "GR0144: Wolvox kaydı tutarlı" / "GR0144: geri alındı" / "GR0144: 2 uyumsuzluk" / "GR0144: {error}".
  std::string summary_line() const;
};

// Reads header, lines and stock moves on a connection of its own. Lines of
// `line_keys` and moves of `stok_keys` not found under the invoice are read by
// key (200 keys a query), so a row moved elsewhere is still seen.
// Account rows are read by `carihr_keys`, else by their FTO_/FTK_ markers;
// cash rows by `kasahr_keys`, else by the collection they point at.
InvoiceSnapshot fetch_snapshot(db::ErpClient& client, int64_t blftkodu, const std::vector<int64_t>& line_keys = {},
                               const std::vector<int64_t>& stok_keys = {},
                               const std::vector<int64_t>& carihr_keys = {},
                               const std::vector<int64_t>& kasahr_keys = {});

TransferVerifyResult evaluate_snapshot(const InvoiceSnapshot& snap, int64_t blftkodu,
                                       const std::string& expected_no = {},
                                       std::optional<double> expected_total = std::nullopt,
                                       const std::vector<int64_t>& line_keys = {},
                                       const std::vector<int64_t>& stok_keys = {});

// Checks every money and quantity column beyond the checks above: against
// the values a trail recorded (`written`, empty for older trails), and against
// what the pricing makes of the lines read (header totals, copies within a
// line, stock moves, account and cash rows against the header's grand
// total). A difference of a cent is reported by column name; an untouched
// invoice adds only passed checks. Updates `r.ok`.
void add_amount_checks(TransferVerifyResult& r, const InvoiceSnapshot& snap,
                       const archive::WrittenAmounts& written);

// Reads and evaluates; a read error becomes a failed "DB okuma" result.
TransferVerifyResult verify_invoice(db::ErpClient& client, int64_t blftkodu, const std::string& expected_no,
                                    std::optional<double> expected_total, const std::vector<int64_t>& line_keys,
                                    const std::vector<int64_t>& stok_keys);
// An undone trail is ok ("geri alındı") when its invoice is gone from the ERP
// and fails "Durum" while it still stands there. A stale trail fails "Durum",
// as does one whose key now holds another sale's invoice (then flagged
// `stale`, nothing else checked);
// otherwise the trail's number, total (when not 0) and keys are checked.
TransferVerifyResult verify_transfer(db::ErpClient& client, const archive::InvoiceTrail& trail);
// A run of invoices is read on one connection (a fresh one after a failed
// read), each invoice in its own read-only transaction.
std::vector<TransferVerifyResult> verify_trails(db::ErpClient& client, const std::vector<archive::InvoiceTrail>& trails);
std::vector<TransferVerifyResult> verify_blftkodlari(db::ErpClient& client, const std::vector<int64_t>& blftkodlari);
TransferVerifyResult verify_blftkodu(db::ErpClient& client, int64_t blftkodu, const std::string& expected_no = {},
                                     std::optional<double> expected_total = std::nullopt);

}  // namespace qorvel::invoice

#pragma once
// The end-of-day reconciliation's answer: one state per sale of the day, the
// day's totals, and what needs someone's attention.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qorvel::report {

// A day (from == to) or a range of days, "YYYY-MM-DD", and optionally one branch.
struct GunSonuQuery {
  std::string from;
  std::string to;
  std::optional<std::string> sube;
};

// In the order the list shows them: the states that need attention first.
enum class SaleState {
  yarim_kalmis,        // a journal entry not yet resolved
  iki_faturada,        // on two or more live invoices
  faturali_beklemede,  // on a live invoice and still pending
  izi_yok,             // on a live invoice that no trail of this installation knows
  geri_alindi,         // its invoice was undone, cancelled or deleted, and it is not pending
  elle_silindi,        // archived without an invoice
  kismi,               // some products invoiced, the rest pending
  beklemede,
  faturalandi,         // on exactly one live invoice, gone from the pending list
};
inline constexpr int SALE_STATE_COUNT = 9;

// "faturalandı", "kısmi", ... as the window and the exports write them.
const char* state_text(SaleState s);
// True for the states that need someone to look.
bool needs_attention(SaleState s);
// The state of a text written by state_text; absent for any other text.
std::optional<SaleState> state_of_text(const std::string& text);

// One invoice that holds lines of the sale.
struct SaleInvoiceRef {
  int64_t blftkodu = 0;
  std::string fatura_no;
  std::string durum;  // "canlı", "iptal", "silinmiş", "geri alındı"
  double tutar = 0.0; // the sale's lines on it, VAT included
  std::optional<std::string> kasa;  // closed with this cash box; absent: open
  bool live() const { return durum == "canlı"; }
};

struct SaleReport {
  int64_t blkodu = 0;
  SaleState state = SaleState::beklemede;
  std::string carikodu;
  std::string unvani;
  std::string sube;
  std::string kaydeden;
  std::string tarih;  // when it last changed: invoice, removal or sale time
  double satis_toplam = 0.0;   // the sale as rung up (net of its document discount)
  double kalan = 0.0;          // what is still pending of it
  double fatura_toplam = 0.0;  // its lines on live invoices
  double belge_iskonto = 0.0;  // the document discount the invoice does not carry
  double fark = 0.0;           // fatura_toplam - (satis_toplam - kalan)
  std::vector<SaleInvoiceRef> faturalar;
  std::string aciklama;        // why the state, in Turkish
  bool dikkat = false;         // needs attention (its state, or a difference of totals)
  std::filesystem::path trail;         // the sale's newest trail, if any
  std::filesystem::path archive_copy;  // its newest archive copy, if any
};

// One line of a totals table.
struct TotalRow {
  std::string ad;
  int adet = 0;
  double satis = 0.0;
  double fatura = 0.0;
};

struct GunSonu {
  GunSonuQuery query;
  std::vector<SaleReport> sales;  // attention first, then by state and key
  std::map<SaleState, int> counts;
  std::vector<TotalRow> by_sube;
  std::vector<TotalRow> by_odeme;
  std::vector<TotalRow> by_kdv;
  std::vector<TotalRow> by_kaydeden;
  double satis_toplam = 0.0;
  double fatura_toplam = 0.0;
  double belge_iskonto = 0.0;
  double fark = 0.0;
  std::vector<std::string> attention;  // one line per sale that needs attention

  bool needs_attention() const { return !attention.empty(); }
};

// Money and quantity tolerance when totals are compared.
inline constexpr double TOTAL_TOL = 0.05;

}  // namespace qorvel::report

#pragma once
// Line pricing and the document (sub-total) discount: the POS stores
// VAT-inclusive amounts, the ERP invoice wants VAT-exclusive line values and
// header totals in the order alt -> isk -> ara -> kdv -> genel.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/dataset.h"

namespace qorvel::parser {

// A document discount; the default value is "no document discount".
struct AltIskonto {
  double oran = 0.0;    // percent
  double factor = 1.0;  // net / gross
  double tutar = 0.0;   // amount without VAT as the source states it
  int slot = 1;         // 1, 2, 3; 0 is the customer slot
  bool kdv_oncesi = true;

  bool active() const { return (oran > 0.001 || tutar > 0.001) && factor < 0.9995; }
  friend bool operator==(const AltIskonto&, const AltIskonto&) = default;
};

// Price breakdown of one line, 6 decimals.
struct LinePricing {
  double list_dahil_fy = 0.0;
  double net_dahil_tutar = 0.0;
  double net_haric_fy = 0.0;
  double net_haric_tutar = 0.0;
  double ind_haric_fy = 0.0;
  double ind_haric_tutar = 0.0;
  double isk_oran_1 = 0.0;
  double isk_tutar_1 = 0.0;
};

// Totals of a product set under a document discount.
struct IskontoTotals {
  double satir = 0.0;
  double alt = 0.0;
  double isk_tutar = 0.0;
  double ara = 0.0;
  double kdv = 0.0;
  double genel = 0.0;
  double kdv_orani = 20.0;
  double miktar = 0.0;
  bool active = false;
  double isk_yuzdesi = 0.0;
};

// The POS sometimes writes a rate as a fraction (0.15) where percent (15) is
// meant; the line amounts decide when the reading is ambiguous.
double normalize_isk_oran_percent(double rate, double list_tutar = 0.0, double net_tutar = 0.0);

// Tags <[NAME]>body</[name]> of a GENEL_BLOB text: upper-cased name -> trimmed
// body. Invalid UTF-8 is replaced, never rejected.
std::map<std::string, std::string> parse_genel_blob_tags(std::optional<std::string_view> text);

LinePricing line_pricing(const BeklemeProduct& p);
double line_alt_haric(const BeklemeProduct& p);
double line_list_haric(const BeklemeProduct& p);
double compute_alt_haric(const std::vector<BeklemeProduct>& products);
double compute_list_haric(const std::vector<BeklemeProduct>& products);

IskontoTotals compute_iskonto_totals(const std::vector<BeklemeProduct>& products,
                                     const AltIskonto& iskonto = {}, int ndigits = 2);

// One line as the totals see it: its priced amounts rather than its raw fields.
struct LineAmounts {
  double miktar = 0.0;
  double net = 0.0;         // VAT-exclusive net amount (net_haric_tutar)
  double list = 0.0;        // larger of the list and net VAT-exclusive amounts
  double kdv_orani = 0.0;
  double line_total = 0.0;  // VAT-inclusive line total that the grand total adds up
};
// The same totals from lines already priced (an invoice read back from the ERP).
IskontoTotals totals_of_lines(const std::vector<LineAmounts>& lines, const AltIskonto& iskonto = {},
                              int ndigits = 2);

// The document discount a pending record shows, from its GENEL_BLOB tags or
// from the gap between its total and the product gross.
AltIskonto detect_alt_iskonto(std::optional<double> row_toplam,
                              const std::vector<BeklemeProduct>& products,
                              std::optional<std::string_view> genel_blob);

double net_genel_after_iskonto(const std::vector<BeklemeProduct>& products,
                               const AltIskonto& iskonto, int ndigits = 2);

// GENEL_BLOB with its total and discount tags set for the remaining products;
// every other byte stays.
std::optional<std::string> rewrite_genel_blob(std::optional<std::string_view> blob,
                                              const AltIskonto& iskonto,
                                              const std::vector<BeklemeProduct>& remaining);

}  // namespace qorvel::parser

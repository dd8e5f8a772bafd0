#pragma once
// The choices an invoice makes from the settings: branch, number template,
// warehouse, cash box, header totals and description.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "db/rows.h"
#include "invoice/fatura_header.h"
#include "parser/dataset.h"

namespace qorvel::invoice {

// The branch invoices are written for: the SQL Server setting first, then the
// Firebird one, whatever the backend; empty when neither is set.
std::string invoice_sube_kodu(const config::AppConfig& settings);
// Manisa branch: the branch code, else the primary record's, contains MANISA.
bool is_manisa(std::string_view sube_kodu, const db::BeklemeRow& primary);
// The document-number template of the branch (the other one when it is empty).
std::string evrak_template(const config::InvoiceDefaults& inv, bool manisa);
// A branch code as a warehouse name: "" → Merkez, MANISA → ManisaDepo,
// TURGUTLU / TRG → TurguzluDepo, else the code capitalised (IZMIR → Izmir).
std::string map_sube_to_depo(std::string_view sube_kodu);
// The setting as it stands, else the customer's branch, else the record's, mapped.
std::string choose_depo(const config::InvoiceDefaults& inv, const std::optional<CariData>& cari,
                        const db::BeklemeRow& primary);
// The cash box a closed invoice pays into, before matching it against the ERP's boxes.
std::string choose_kasa(const std::optional<std::string>& caller, const config::InvoiceDefaults& inv,
                        bool manisa);

// Header totals of the products under a document discount rate (percent; none at 0).
FaturaTotals fatura_totals(const std::vector<parser::BeklemeProduct>& products, double alt_oran);

// The prices one invoice line and its stock move carry.
struct LinePrices {
  double kdv_orani = 0.0;      // the product's rate, else the invoice's highest
  double kdvli_fy = 0.0;       // VAT-inclusive list unit price
  double haric_fy = 0.0;       // VAT-exclusive net unit price
  double haric_tutar = 0.0;    // VAT-exclusive net line amount
  double ind_fiyat = 0.0;      // VAT-exclusive list unit price (not below the net one)
  double ara_tutar = 0.0;      // VAT-exclusive list line amount (not below the net one)
  double ind_tutar = 0.0;      // VAT-exclusive net line amount as priced
  double kdvli_tutar = 0.0;    // VAT-inclusive net line amount
  double isk_oran_1 = 0.0;
  double isk_tutar_1 = 0.0;
};
LinePrices line_prices(const parser::BeklemeProduct& product, double header_kdv_orani);

// The description of the products: their names, else their stock codes.
std::string products_description(const std::vector<parser::BeklemeProduct>& products);

}  // namespace qorvel::invoice

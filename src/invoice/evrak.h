#pragma once
// Document numbers and the description text of an invoice.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/erp_client.h"

namespace qorvel::invoice {

// A number split at its longest trailing run of digits: GR0143 -> ("GR", "143", 4).
struct SerialParts {
  std::string prefix;
  std::string number;  // digits without leading zeros ("0" for zero)
  size_t width = 0;
};
std::optional<SerialParts> split_serial(std::string_view text);

// The next number after the template and every stored number with the same
// prefix (letter case ignored), in the template's width. ValueError
// "Evrak numarası şablonu boş." for an empty template; a template without
// trailing digits is returned unchanged.
std::string next_serial_number(std::string_view tmpl, const std::vector<std::string>& existing);

// The next invoice number of a template from the numbers stored in the ERP:
// only the template's prefix is read, literally, through the number index.
std::string next_fatura_no(db::ErpClient& client, db::Connection& con, std::string_view tmpl);

// The LIKE pattern that collects the stored numbers of a template ("GR%").
std::string serial_like_pattern(std::string_view tmpl);

// The ACIKLAMA text of an invoice from its product names (each the stock name,
// else the stock code): distinct names joined by " , " within 100 characters.
inline constexpr size_t ACIKLAMA_MAX = 100;
std::string invoice_description(const std::vector<std::string>& names);

}  // namespace qorvel::invoice

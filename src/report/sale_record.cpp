/*
 * Builds a SaleRecord from columns looked up by name. The two row overloads only wrap their own
 * lookup as a ColumnText, so pending rows and archive copies are read by the same rules.
 */
#include "report/sale_record.h"

#include <cmath>

#include "parser/dataset.h"
#include "parser/iskonto.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::report {

// Products worth 100.00 with toplam 90.00 give 10.00, provided detect_alt_iskonto finds a discount
// active. Without products, or with a total at or above their sum, the result is 0.
double document_discount(double toplam, const std::optional<std::string>& dataset,
                         const std::optional<std::string>& genel_blob) {
  const auto products = parser::parse_dataset(dataset);
  if (products.empty()) return 0.0;
  const parser::AltIskonto d = parser::detect_alt_iskonto(toplam, products, genel_blob);
  if (!d.active()) return 0.0;
  const double gap = util::round_to(parser::compute_toplam(products) - toplam, 2);
  return gap > 0.0 ? gap : 0.0;
}

SaleRecord sale_record(const ColumnText& column) {
  // A missing or null column reads as blank text, and a number that cannot be parsed becomes 0
  // below.
  auto text = [&](std::string_view name) { return util::trim(column(name).value_or("")); };
  SaleRecord r;
  r.blkodu = std::llround(util::parse_number(text("BLKODU")).value_or(0.0));
  r.carikodu = text("CARIKODU");
  r.unvani = text("UNVANI");
  r.sube = text("SUBE_KODU");
  r.kaydeden = text("KAYDEDEN");
  r.tarih = text("FAT_TARIHI");
  if (r.tarih.empty()) r.tarih = text("KAYIT_TARIHI");
  r.toplam = util::parse_number(text("TOPLAM")).value_or(0.0);
  // These two columns are passed on untrimmed, and an absent one stays absent instead of turning
  // into blank text.
  r.belge_iskonto = document_discount(r.toplam, column("DATASET"), column("GENEL_BLOB"));
  return r;
}

SaleRecord sale_record(const archive::ArchiveRow& row) {
  return sale_record([&](std::string_view name) -> std::optional<std::string> {
    const archive::ArchiveField* f = archive::find_field(row, name);
    return f ? f->text : std::nullopt;
  });
}

SaleRecord sale_record(const db::BeklemeFullRecord& row) {
  return sale_record([&](std::string_view name) -> std::optional<std::string> {
    const db::Value* v = db::find_column(row, std::string(name));
    return v ? v->as_opt_text() : std::nullopt;
  });
}

}  // namespace qorvel::report

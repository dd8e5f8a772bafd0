/*
 * Works out the choices and amounts an invoice needs before its rows are built. The choice
 * functions walk through candidates in a fixed order and take the first usable one, while the
 * pricing functions reshape the parser's results into header totals and line prices. Nothing here
 * reads or writes the database.
 */
#include "invoice/invoice_rules.h"

#include <algorithm>

#include "invoice/evrak.h"
#include "parser/iskonto.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::invoice {

std::string invoice_sube_kodu(const config::AppConfig& settings) {
  std::string sube = util::trim(settings.sql.sube_kodu);
  if (sube.empty()) sube = util::trim(settings.firebird.sube_kodu);
  return sube;
}

bool is_manisa(std::string_view sube_kodu, const db::BeklemeRow& primary) {
  // A blank argument falls back to the record's branch; a filled one wins even when the record
  // says otherwise.
  std::string code = util::trim(sube_kodu).empty() ? primary.sube_kodu : std::string(sube_kodu);
  return util::to_upper(code).find("MANISA") != std::string::npos;
}

std::string evrak_template(const config::InvoiceDefaults& inv, bool manisa) {
  const std::string& first = manisa ? inv.evrak_no_man : inv.evrak_no_trg;
  const std::string& other = manisa ? inv.evrak_no_trg : inv.evrak_no_man;
  // The result is empty when both templates are blank.
  return util::trim(util::trim(first).empty() ? other : first);
}

std::string map_sube_to_depo(std::string_view sube_kodu) {
  std::string code = util::to_upper(util::trim(sube_kodu));
  if (code.empty()) return "Merkez";
  if (code == "MANISA") return "ManisaDepo";
  if (code == "TURGUTLU" || code == "TRG") return "TurguzluDepo";
  // The rest is cut at the byte length of the first character, so a multi-byte first letter is not
  // split.
  std::string first = util::utf8_left(code, 1);
  return first + util::to_lower(std::string_view(code).substr(first.size()));
}

std::string choose_depo(const config::InvoiceDefaults& inv, const std::optional<CariData>& cari,
                        const db::BeklemeRow& primary) {
  // Tested without trimming, unlike the customer's branch below, so a setting of spaces alone is
  // used as the warehouse name.
  if (!inv.depo_adi.empty()) return inv.depo_adi;
  std::string cari_sube = cari_text(cari, "SUBE_KODU");
  if (!util::trim(cari_sube).empty()) return map_sube_to_depo(cari_sube);
  return map_sube_to_depo(primary.sube_kodu);
}

std::string choose_kasa(const std::optional<std::string>& caller, const config::InvoiceDefaults& inv,
                        bool manisa) {
  // The order is the caller's box, the general setting, then the branch's own. An empty result is
  // possible and is left to the caller to handle.
  std::string name = util::trim(caller.value_or(""));
  if (name.empty()) name = util::trim(inv.kasa_adi);
  if (name.empty()) name = util::trim(manisa ? inv.kasa_adi_man : inv.kasa_adi_trg);
  return name;
}

FaturaTotals fatura_totals(const std::vector<parser::BeklemeProduct>& products, double alt_oran) {
  parser::AltIskonto discount;
  // Rates up to 0.001 percent count as no discount and leave the AltIskonto defaults in place.
  const bool has_rate = alt_oran > 0.001;
  if (has_rate) {
    discount.oran = alt_oran;
    // A 5 percent rate gives a factor of 0.95.
    discount.factor = 1.0 - alt_oran / 100.0;
    discount.slot = 1;
  }
  const parser::IskontoTotals t = parser::compute_iskonto_totals(products, discount);
  FaturaTotals f;
  f.miktar_toplam = t.miktar;
  f.toplam_alt_kpb = t.alt;
  f.toplam_ara_kpb = t.ara;
  f.toplam_kdv_kpb = t.kdv;
  f.toplam_genel_kpb = t.genel;
  f.kdv_orani = t.kdv_orani;
  f.isk_kul_1 = t.active ? 1 : 0;
  // The rate is written only when the totals report an active discount and a document rate was
  // passed; line discounts alone set isk_kul_1 but leave the rate at 0.
  f.isk_oran_1 = t.active && has_rate ? util::round_to(alt_oran, 6) : 0.0;
  f.toplam_isk_kpb = t.isk_tutar;
  f.isk_yuzdesi = t.isk_yuzdesi;
  return f;
}

LinePrices line_prices(const parser::BeklemeProduct& p, double header_kdv_orani) {
  LinePrices out;
  out.kdv_orani = p.kdv_orani != 0.0 ? p.kdv_orani : header_kdv_orani;
  const double k = out.kdv_orani;
  const parser::LinePricing pr = parser::line_pricing(p);
  out.kdvli_fy = pr.list_dahil_fy;
  out.haric_fy = pr.net_haric_fy;
  // At most one of these two fills runs, since each needs the other price to be positive. With 20
  // percent VAT, 120 inclusive gives 100 exclusive, and 100 exclusive gives 120 inclusive; if both
  // are missing, both stay as they are.
  if (out.haric_fy <= 0.0 && out.kdvli_fy > 0.0)
    out.haric_fy = k > 0.0 ? out.kdvli_fy / (1.0 + k / 100.0) : out.kdvli_fy;
  if (out.kdvli_fy <= 0.0 && out.haric_fy > 0.0)
    out.kdvli_fy = util::round_to(out.haric_fy * (1.0 + k / 100.0), 6);
  // A zero line amount is replaced by unit price times quantity, using the price as filled in
  // above.
  out.haric_tutar = pr.net_haric_tutar != 0.0 ? pr.net_haric_tutar
                                              : util::round_to(out.haric_fy * p.miktari, 6);
  // Taking the larger value keeps the list figure from falling below the net one: list 80 and net
  // 90 store 90.
  out.ind_fiyat = std::max(pr.ind_haric_fy, pr.net_haric_fy);
  out.ara_tutar = std::max(pr.ind_haric_tutar, pr.net_haric_tutar);
  out.ind_tutar = pr.net_haric_tutar;
  out.kdvli_tutar = pr.net_dahil_tutar;
  out.isk_oran_1 = pr.isk_oran_1;
  out.isk_tutar_1 = pr.isk_tutar_1;
  return out;
}

std::string products_description(const std::vector<parser::BeklemeProduct>& products) {
  std::vector<std::string> names;
  names.reserve(products.size());
  for (const auto& p : products) {
    std::string name = util::trim(p.stok_adi);
    names.push_back(name.empty() ? util::trim(p.stok_kodu) : name);
  }
  return invoice_description(names);
}

}  // namespace qorvel::invoice

/*
 * Checks a draft by pricing its products once, then asking the ERP about each product, the
 * customer and the next invoice number. Findings are plain texts, and a leading mark separates
 * those that refuse the draft from those that only ask for a look. Each ERP answer is kept in a
 * map for the life of the object, so one object should serve one transfer. The client, connection
 * and settings are held by reference and must outlive it.
 */
#include "invoice/preflight.h"

#include <cmath>

#include "db/stok_resolve.h"
#include "invoice/evrak.h"
#include "invoice/invoice_rules.h"
#include "invoice/value_limits.h"
#include "parser/iskonto.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::invoice {

FaturaTotals invoice_totals(const std::vector<parser::BeklemeProduct>& products,
                            std::optional<std::string_view> genel_blob) {
  const parser::AltIskonto alt =
      parser::detect_alt_iskonto(parser::compute_toplam(products), products, genel_blob);
  return fatura_totals(products, alt.oran);
}

std::optional<std::string> total_warning(double invoice_total, double record_total) {
  // A difference of 0.04 stays silent and one of 0.06 is reported. A NaN total fails this
  // comparison and is reported too.
  if (std::fabs(invoice_total - record_total) <= 0.05) return std::nullopt;
  return "Fatura toplamı kayıttaki toplamdan farklı: " + util::format_money(invoice_total) + " ₺ / " +
         util::format_money(record_total) + " ₺";
}

// A finding shorter than the mark gives a shorter piece, which compares unequal, so short or empty
// texts are safe to pass.
bool is_refusal(std::string_view finding) { return finding.substr(0, kRefusalMark.size()) == kRefusalMark; }

namespace {

std::string refusal(const std::string& reason) { return std::string(kRefusalMark) + reason; }

// Takes totals already computed, so that warnings() can use the same ones for its total check
// without pricing the lines again.
std::vector<std::string> value_warnings(const std::vector<parser::BeklemeProduct>& products,
                                        const FaturaTotals& totals) {
  std::vector<std::string> out;
  if (auto problem = value_problem(products, totals)) out.push_back(refusal(*problem));
  for (auto& w : negative_quantity_warnings(products)) out.push_back(std::move(w));
  return out;
}

}  // namespace

std::vector<std::string> value_warnings(const std::vector<parser::BeklemeProduct>& products,
                                        std::optional<std::string_view> genel_blob) {
  return value_warnings(products, invoice_totals(products, genel_blob));
}

Preflight::Preflight(db::ErpClient& client, db::Connection& con, const config::AppConfig& settings)
    : client_(client), con_(con), settings_(settings) {}

std::vector<std::string> Preflight::warnings(const PreflightDraft& draft) {
  std::vector<std::string> out;
  // Without a record there is no primary to take the customer and discount from. A product list
  // that is present but empty still goes through the later checks.
  if (draft.records.empty() || !draft.products) return out;
  const db::BeklemeRow& primary = *draft.records.front();
  // The totals once: pricing every line is the costliest of the draft's own checks.
  const FaturaTotals totals = invoice_totals(*draft.products, primary.genel_blob);
  out = value_warnings(*draft.products, totals);
  if (draft.full_transfer) {
    double record_total = 0.0;
    for (const db::BeklemeRow* r : draft.records) record_total += r->toplam;
    // A given total replaces the sum: records of 100 and 50 with a given 140 are compared as 140,
    // not 150.
    if (draft.record_total) record_total = *draft.record_total;
    if (auto w = total_warning(totals.toplam_genel_kpb, record_total)) out.push_back(*w);
  }
  for (const auto& p : *draft.products)
    if (auto w = product_warning(p)) out.push_back(*w);
  if (auto w = customer_warning(util::trim(primary.carikodu))) out.push_back(*w);
  if (auto w = number_warning(primary)) out.push_back(*w);
  return out;
}

std::optional<std::string> Preflight::product_warning(const parser::BeklemeProduct& p) {
  const std::string lookup = p.lookup_code();
  // The separator keeps code "AB" with name "C" apart from code "A" with name "BC", which would
  // otherwise share one key.
  const std::string key = lookup + '\x1f' + p.stok_adi;
  // An empty answer is remembered as well, so a product already found costs no second query.
  if (auto known = products_.find(key); known != products_.end()) return known->second;
  std::optional<std::string> w;
  if (lookup.empty()) {
    w = refusal("Satır " + std::to_string(p.rec_no) + ": stok kodu/barkod yok.");
  } else if (!db::resolve_product_stok(client_, con_, db::StokLookup{p.barkodu, p.stok_kodu, p.stok_adi}, true)
                  .found()) {
    w = refusal(db::format_stok_not_found(client_, lookup, !util::trim(p.barkodu).empty(), p.stok_adi, p.rec_no,
                                          "FATURAHR"));
  }
  return products_[key] = w;
}

std::optional<std::string> Preflight::customer_warning(const std::string& carikodu) {
  if (auto known = customers_.find(carikodu); known != customers_.end()) return known->second;
  std::optional<std::string> w;
  if (carikodu.empty()) {
    w = refusal("Bekleme kaydında CARIKODU tanımlı değil.");
  } else if (!client_.resolve_blcrkodu(con_, carikodu)) {
    w = refusal("Cari kodu ERP'de yok: " + carikodu);
  }
  // Reached only when the lookup did not throw, so a database error leaves nothing remembered and
  // the next draft asks again.
  return customers_[carikodu] = w;
}

std::optional<std::string> Preflight::number_warning(const db::BeklemeRow& primary) {
  // The template depends on the primary record, so drafts of one transfer can need different ones,
  // hence the map keyed by template.
  const std::string tmpl =
      evrak_template(settings_.invoice, is_manisa(invoice_sube_kodu(settings_), primary));
  if (auto known = numbers_.find(tmpl); known != numbers_.end()) return known->second;
  std::optional<std::string> w;
  if (util::trim(tmpl).empty()) {
    w = refusal("Evrak numarası şablonu tanımlı değil (invoice.evrak_no_trg / evrak_no_man).");
  } else {
    // The number the invoice service would take, and whether an invoice has it.
    const std::string next = next_fatura_no(client_, con_, tmpl);
    // The search goes by prefix and may also return longer numbers, such as GR00431 for GR0043, so
    // only a full match, ignoring case and outer spaces, counts.
    for (const auto& ref : client_.find_invoices_with_prefix(con_, next)) {
      if (util::casefold_equal(util::trim(ref.fatura_no), next)) {
        w = "Fatura numarası " + next + " ERP'de zaten var (şablon " + util::trim(tmpl) + ").";
        break;
      }
    }
  }
  return numbers_[tmpl] = w;
}

}  // namespace qorvel::invoice

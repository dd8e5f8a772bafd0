/*
 * Turns an invoice draft into the texts of its preview page: heading, band of details, product
 * lines, notes, findings and totals. The discount is detected once per page and feeds both the
 * totals and the VAT rows, so these rest on the same figures. draft_totals repeats that
 * calculation for callers that need only the sums. All values leave here as formatted text, and
 * the drafts are not changed.
 */
#include "ui/transfer/preview_page.h"

#include <algorithm>
#include <cmath>

#include "invoice/preflight.h"
#include "invoice/stok_kontrol.h"
#include "parser/iskonto.h"
#include "parser/vat_rates.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

std::string or_dash(const std::string& s) {
  std::string t = util::trim(s);
  return t.empty() ? "—" : t;
}

std::string cut(const std::string& s, size_t n) { return util::utf8_left(s, n); }

PreviewLine line_of(const parser::BeklemeProduct& p, size_t pos,
                    const std::set<std::string>& shortage_keys) {
  const parser::LinePricing lp = parser::line_pricing(p);
  std::string kod = util::trim(p.stok_kodu);
  if (kod.empty()) kod = util::trim(p.lookup_code());
  // The priced VAT-inclusive amount is preferred; only when it is exactly zero does the product's
  // own line total stand in.
  double tutar = lp.net_dahil_tutar;
  if (tutar == 0.0) tutar = parser::product_line_total(p);
  PreviewLine l;
  // Cells follow the order of preview_headings, so a column added or moved here must change there
  // too. Quantity appears twice on purpose of the layout: under "Miktar" and again under "STOKHR".
  l.cells = {std::to_string(pos + 1),
             cut(kod.empty() ? "—" : kod, 16),
             cut(or_dash(p.stok_adi), 42),
             util::format_qty(p.miktari),
             cut(util::trim(p.birimi).empty() ? "ADET" : p.birimi, 8),
             util::format_money(lp.list_dahil_fy),
             lp.isk_oran_1 > 0.001 ? util::format_rate(lp.isk_oran_1) : "—",
             p.kdv_orani == 0.0 ? "0" : util::format_rate(p.kdv_orani),
             util::format_money(tutar),
             util::format_money(parser::line_alt_haric(p)),
             util::format_qty(p.miktari)};
  l.short_of_stock = invoice::product_has_shortage(p, shortage_keys);
  return l;
}

}  // namespace

std::vector<InvoiceDraft> previewable_drafts(const std::vector<InvoiceDraft>& drafts) {
  std::vector<InvoiceDraft> out;
  for (const auto& d : drafts)
    if (!d.products.empty()) out.push_back(d);
  // When every draft is empty the input comes back whole, so the result is empty only if the input
  // was.
  return out.empty() ? drafts : out;
}

std::string preview_title(size_t n) {
  return n == 1 ? "Fatura taslağı" : "Fatura taslağı (" + std::to_string(n) + ")";
}

const std::array<const char*, kPreviewColumns>& preview_headings() {
  // Static, so the returned reference stays valid after the call.
  static const std::array<const char*, kPreviewColumns> h{
      "#", "Stok", "Açıklama", "Miktar", "Birim", "Fiyat", "İsk.%", "KDV", "Satır", "Alt", "STOKHR"};
  return h;
}

namespace {

// Both draft_totals and preview_page take the discount from here, which keeps the overview's total
// equal to the page's.
parser::AltIskonto draft_iskonto(const InvoiceDraft& d) {
  return parser::detect_alt_iskonto(parser::compute_toplam(d.products), d.products, d.row.genel_blob);
}

}  // namespace

parser::IskontoTotals draft_totals(const InvoiceDraft& d) {
  return parser::compute_iskonto_totals(d.products, draft_iskonto(d));
}

PreviewPage preview_page(const InvoiceDraft& d, size_t index, size_t count,
                         const PreviewOptions& opts, const std::string& today) {
  PreviewPage page;
  const auto& products = d.products;
  const parser::AltIskonto isk = draft_iskonto(d);
  const parser::IskontoTotals tot = parser::compute_iskonto_totals(products, isk);

  std::string prefix = util::trim(opts.evrak_hint);
  if (prefix.empty()) prefix = "GR";
  page.heading = "Taslak · evrak " + prefix + "… (numara aktarımda alınır)";
  // The index counts from 0: index 1 of 3 drafts reads "Fatura 2/3" before the rest of the
  // heading. A single draft gets no such prefix.
  if (count > 1)
    page.heading = "Fatura " + std::to_string(index + 1) + "/" + std::to_string(count) + "  ·  " +
                   page.heading;
  if (!d.merge_note.empty()) page.heading += "  ·  " + d.merge_note;

  std::string bekleme = "BLKODU " + std::to_string(d.row.blkodu);
  if (!util::trim(d.row.bekleme_adi).empty()) bekleme += "  ·  " + util::trim(d.row.bekleme_adi);
  page.band = {{"Cari", or_dash(d.row.carikodu) + "  " + or_dash(d.row.unvani)},
               {"Bekleme", bekleme},
               {"Tarih", today},
               {"Depo", or_dash(opts.depo_adi)},
               {"Satır", std::to_string(products.size())}};
  if (!util::trim(opts.kaydeden).empty()) page.band.push_back({"Kaydeden", util::trim(opts.kaydeden)});
  if (!util::trim(opts.source_app).empty()) page.band.push_back({"Kaynak", util::trim(opts.source_app)});
  // Runs after the optional entries are added, so they are shortened too.
  for (auto& [label, value] : page.band) value = cut(value, 42);

  for (size_t i = 0; i < products.size(); ++i)
    page.lines.push_back(line_of(products[i], i, d.shortage_keys));

  // all_of is true for an empty range, so the explicit check keeps a draft without products from
  // claiming that its quantities match.
  const bool all_qty = !products.empty() &&
                       std::all_of(products.begin(), products.end(),
                                   [](const auto& p) { return p.miktari != 0.0; });
  page.stock_note = std::string("Satır = KDV dahil tutar  ·  Alt = Wolvox TOPLAM_ALT (KDV hariç).  ") +
                    (all_qty ? "STOKHR çıkış (KPB_CMIK) = fatura satır miktarı."
                             : "STOKHR satırları fatura miktarıyla yazılacak.");
  // A partial transfer with nothing remaining matches neither branch and leaves the note empty.
  if (!d.full_transfer && d.remaining_count > 0) {
    page.transfer_note = "Kalan " + std::to_string(d.remaining_count) +
                         " satır beklemde kalır; TOPLAM yeniden hesaplanır.";
  } else if (d.full_transfer) {
    page.transfer_note = "Bu taslak aktarılınca bekleme kaydı arşivlenip silinir.";
  }

  // Each finding goes to exactly one list, in its original order; refusals lose their leading mark
  // because the separate list already tells them apart.
  for (const auto& w : d.warnings) {
    if (invoice::is_refusal(w)) {
      page.refusals.push_back(w.substr(invoice::kRefusalMark.size()));
    } else {
      page.warnings.push_back(w);
    }
  }

  std::string isk_label = "İskonto 1";
  // The rate is added to the label only when positive; an active discount without one still shows
  // its amount under the plain label.
  if (isk.active() && isk.oran > 0.0) isk_label += "  (%" + util::format_rate(isk.oran) + ")";
  auto money = [](double v) { return util::format_money(v) + " ₺"; };
  page.totals = {{"Satır toplamı", money(tot.satir)},
                 {"Alt toplam", money(tot.alt)},
                 {isk_label, tot.active ? money(tot.isk_tutar) : "0,00 ₺"},
                 {"Ara toplam", money(tot.ara)}};
  // One row for each rate returned, placed after the subtotal and before the grand total, so the
  // number of totals rows varies by draft.
  for (const auto& [rate, kdv] : parser::vat_by_rate(products, isk, tot))
    page.totals.push_back({"KDV  (%" + util::format_rate(rate) + ")", money(kdv)});
  page.totals.push_back({"Genel toplam", money(tot.genel)});
  return page;
}

}  // namespace qorvel::ui

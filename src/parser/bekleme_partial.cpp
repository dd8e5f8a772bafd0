/*
 * Works out what a pending record becomes once some of its products are invoiced, either a
 * deletion or a cut product list with new totals, note and blob. match_indexes ties the chosen
 * products to live ones, and that split drives the rest: record numbers of the matched lines tell
 * surgical_dataset what to cut, while the remaining lines give the new total and serve to check
 * the cut. Nothing is written here; the caller gets a plan, or a ValueError when a product or the
 * stored list does not fit.
 */
#include "parser/bekleme_partial.h"

#include <set>

#include "parser/bekleme_blob.h"
#include "parser/iskonto.h"
#include "parser/scan.h"
#include "util/errors.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::parser {

namespace {

// One code or barcode on either side is enough to make codes decide, so a line with a code never
// equals one without. Names count only when all four are empty. Quantities are compared to three
// decimals: 1.0004 equals 1.
bool same_line(const BeklemeProduct& a, const BeklemeProduct& b) {
  std::string_view code_a = scan::trim(a.stok_kodu), code_b = scan::trim(b.stok_kodu);
  std::string_view bar_a = scan::trim(a.barkodu), bar_b = scan::trim(b.barkodu);
  bool same_qty = util::round_to(a.miktari, 3) == util::round_to(b.miktari, 3);
  if (!code_a.empty() || !code_b.empty() || !bar_a.empty() || !bar_b.empty())
    return same_qty && bar_a == bar_b && util::to_upper(code_a) == util::to_upper(code_b);
  return same_qty && scan::trim(a.stok_adi) == scan::trim(b.stok_adi);
}

std::string not_found_message(const BeklemeProduct& p) {
  std::string_view ad = scan::trim(p.stok_adi);
  if (ad.empty()) ad = scan::trim(p.stok_kodu);
  if (ad.empty()) ad = "?";
  std::string rec = p.rec_no != 0 ? std::to_string(p.rec_no) : "—";
  return "Kalan beklemede ürün bulunamadı: " + std::string(ad) + " (RecNo " + rec +
         "). Liste yenilenmeden tekrar parçalanamaz.";
}

// Indexes of the live products matched by the chosen ones, in chosen order.
std::vector<size_t> match_indexes(const std::vector<BeklemeProduct>& live,
                                  const std::vector<BeklemeProduct>& chosen) {
  // Each live line is used once, so choosing two identical lines takes two separate indexes, and a
  // third such choice throws if the record holds only two.
  std::vector<bool> taken(live.size(), false);
  std::vector<size_t> out;
  for (const BeklemeProduct& c : chosen) {
    std::optional<size_t> hit;
    // A line with the same record number is preferred; failing that, the first unused line with
    // the same content is taken, so a changed numbering alone does not cause an error.
    for (size_t i = 0; i < live.size() && !hit && c.rec_no > 0; ++i)
      if (!taken[i] && live[i].rec_no == c.rec_no && same_line(live[i], c)) hit = i;
    for (size_t i = 0; i < live.size() && !hit; ++i)
      if (!taken[i] && same_line(live[i], c)) hit = i;
    if (!hit) throw ValueError(not_found_message(c));
    taken[*hit] = true;
    out.push_back(*hit);
  }
  return out;
}

}  // namespace

std::vector<BeklemeProduct> resolve_transferred(const std::vector<BeklemeProduct>& live,
                                                const std::vector<BeklemeProduct>& chosen) {
  std::vector<BeklemeProduct> out;
  for (size_t i : match_indexes(live, chosen)) out.push_back(live[i]);
  return out;
}

// The old note "Masa 5" with invoice F12, two products moved and three left becomes "Masa 5 ·
// kısmi: F12 (2 ürün) · kalan 3".
std::string build_partial_fis_notu(std::optional<std::string_view> old_note,
                                   std::string_view fatura_no, int transferred_count,
                                   int remaining_count) {
  std::string stamp = std::string(PARTIAL_NOTE_PREFIX) + " " +
                      (fatura_no.empty() ? std::string("?") : std::string(fatura_no)) + " (" +
                      std::to_string(transferred_count) + " ürün) · kalan " +
                      std::to_string(remaining_count);
  std::string_view old = old_note ? scan::trim(*old_note) : std::string_view();
  if (old.empty()) return stamp;
  if (util::starts_with(util::to_lower(old), "faturalandı")) return stamp;
  // A note that already names this invoice is returned as stored, untrimmed, so planning again
  // does not add a second stamp.
  if (!fatura_no.empty() && old.find(fatura_no) != std::string_view::npos)
    return std::string(*old_note);
  // The limit is on the old note alone, before the stamp is joined; a longer note is replaced by
  // the stamp.
  if (util::utf8_length(old) > 180) return stamp;
  return std::string(old) + " · " + stamp;
}

// The first column with this name decides: if it is NULL or blank, a later one of the same name is
// not tried.
std::optional<std::string> full_row_text(const FullRowTexts& row, std::string_view column) {
  for (const auto& [name, value] : row) {
    if (util::to_upper(name) != util::to_upper(column)) continue;
    if (!value) return std::nullopt;
    std::string text = util::decode_bytes(*value);
    if (scan::is_blank(text)) return std::nullopt;
    return text;
  }
  return std::nullopt;
}

namespace {

PartialBeklemePlan deletion_plan(int64_t blkodu, double old_total, int transferred) {
  PartialBeklemePlan plan;
  plan.blkodu = blkodu;
  plan.old_total = old_total;
  plan.transferred_count = transferred;
  plan.delete_record = true;
  plan.dataset_mode = "delete";
  return plan;
}

// The stored list cut down to the remaining blocks; checked the way the POS
// checks it, since the POS deletes a record whose numbering is broken.
std::string surgical_dataset(std::string_view stored, const std::set<int64_t>& rec_nos,
                             const std::vector<BeklemeProduct>& remaining) {
  if (scan::is_blank(stored) || stored.find(PRODUCT_LIST_OPEN) == std::string_view::npos)
    throw ValueError(
        "Orijinal DATASET okunamadı — Wolvox uyumlu cerrahi parçalama yapılamaz. Sparse "
        "serialize kullanılmaz (hızlı satış kaydı siler).");
  std::string dataset = remove_recnos_from_dataset(stored, rec_nos, true);
  auto [ok, message] = verify_dataset_recno_blkodu(dataset);
  if (!ok) throw ValueError("DATASET RecNo/BLKODU senkron hatası: " + message);
  // The cut text is parsed again and held against the list the new total comes from, so both
  // describe the same products. The sizes must agree before the loop below may index both lists
  // together.
  std::vector<BeklemeProduct> parsed = parse_dataset(dataset);
  if (parsed.size() != remaining.size())
    throw ValueError("Cerrahi DATASET ürün sayısı uyuşmuyor (beklenen=" +
                     std::to_string(remaining.size()) + ", parse=" +
                     std::to_string(parsed.size()) + ").");
  // Block numbers that do not belong to the list would cut the wrong products.
  for (size_t i = 0; i < parsed.size(); ++i)
    if (!same_line(parsed[i], remaining[i]))
      throw ValueError("Cerrahi DATASET kalan ürünlerle uyuşmuyor (RecNo " +
                       std::to_string(i + 1) + ").");
  return dataset;
}

}  // namespace

PartialBeklemePlan plan_partial_bekleme_update(
    int64_t blkodu, const std::vector<BeklemeProduct>& all_products,
    const std::vector<BeklemeProduct>& transferred, std::optional<double> row_toplam,
    std::optional<std::string_view> row_fis_notu, const FullRowTexts* full_row,
    std::string_view fatura_no, std::optional<std::string_view> original_dataset) {
  // An empty row stands in for a null pointer, so each column lookup then reports an absent value.
  const FullRowTexts no_row;
  const FullRowTexts& row = full_row ? *full_row : no_row;
  std::vector<size_t> matched = match_indexes(all_products, transferred);
  std::set<size_t> matched_set(matched.begin(), matched.end());
  std::set<int64_t> rec_nos;
  std::vector<BeklemeProduct> remaining;
  // Walking in live order keeps the remaining lines in stored order, which surgical_dataset relies
  // on when it compares by position. Record numbers must be gathered here, before
  // renumber_products, because the stored text still carries the old ones.
  for (size_t i = 0; i < all_products.size(); ++i) {
    if (matched_set.count(i)) rec_nos.insert(all_products[i].rec_no);
    else remaining.push_back(all_products[i]);
  }
  remaining = renumber_products(std::move(remaining));
  int transferred_count = static_cast<int>(matched.size());

  std::optional<std::string> genel_blob = full_row_text(row, "GENEL_BLOB");
  // The discount is detected on the full list, since row_toplam belongs to the record before the
  // split.
  AltIskonto iskonto = detect_alt_iskonto(row_toplam, all_products, genel_blob);
  double old_gross = compute_toplam(all_products);
  // An absent, zero or negative row total gives way to the sum of the products; a row total of 90
  // over products worth 100 stays 90.
  double old_total = row_toplam && *row_toplam != 0 ? *row_toplam : old_gross;
  if (old_total <= 0) old_total = old_gross;
  // Leaving before surgical_dataset means a fully invoiced record can be deleted even when its
  // DATASET is unreadable.
  if (remaining.empty()) return deletion_plan(blkodu, old_total, transferred_count);

  PartialBeklemePlan plan;
  plan.blkodu = blkodu;
  plan.old_total = old_total;
  plan.new_total = iskonto.active() ? net_genel_after_iskonto(remaining, iskonto)
                                    : compute_toplam(remaining);
  plan.transferred_count = transferred_count;
  plan.remaining_count = static_cast<int>(remaining.size());

  std::optional<std::string> stored = full_row_text(row, "DATASET");
  // The caller's copy is used only when the row has no DATASET text. With neither, the empty text
  // makes surgical_dataset throw.
  if (!stored && original_dataset) stored = std::string(*original_dataset);
  std::string stored_text = stored.value_or("");
  plan.separator = detect_dataset_separator(stored_text);
  plan.dataset = surgical_dataset(stored_text, rec_nos, remaining);

  plan.clear_odeme_blob = full_row_text(row, "ODEME_BLOB") || full_row_text(row, "ODEMEBLOB");
  // A note passed by the caller wins even when it is empty; the FIS_NOTU column is read only when
  // none was passed.
  std::string old_note = row_fis_notu ? std::string(*row_fis_notu)
                                      : full_row_text(row, "FIS_NOTU").value_or("");
  plan.fis_notu = build_partial_fis_notu(old_note, fatura_no, transferred_count,
                                         plan.remaining_count);
  if (genel_blob) {
    // The discount rewrite comes first and the totals are then moved in its result; when it yields
    // nothing, the stored blob is used instead.
    std::string rewritten = rewrite_genel_blob(genel_blob, iskonto, remaining).value_or(*genel_blob);
    plan.genel_blob = rewritten.empty()
                          ? rewritten
                          : adjust_blob_totals(rewritten, old_total, plan.new_total).value_or(rewritten);
  }
  // Moved last, because the total, dataset and blob steps above still read the list.
  plan.remaining = std::move(remaining);
  return plan;
}

}  // namespace qorvel::parser

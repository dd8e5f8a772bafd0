// The named checks of one invoice read back from the ERP.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "invoice/transfer_verify.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::invoice {

namespace {

// A NaN on either side gives false, so an unreadable amount counts as different. The 1e-9 absorbs
// binary rounding right at the tolerance.
bool close(double a, double b, double tol) { return std::fabs(a - b) <= tol + 1e-9; }

std::string money(double v) { return std::isfinite(v) ? util::format_money(v) : "—"; }
std::string qty(double v) { return std::isfinite(v) ? util::format_qty(v) : "—"; }

// Keys past `limit` are dropped without a mark; the row counts shown beside the list tell how many
// there really are.
std::string key_list(const std::vector<int64_t>& keys, size_t limit = 8) {
  std::vector<std::string> parts;
  for (size_t i = 0; i < keys.size() && i < limit; ++i) parts.push_back(std::to_string(keys[i]));
  return "[" + util::join(parts, ", ") + "]";
}

// Keeps first-seen order: {7, 0, 7, 3} becomes {7, 3}. The count checks compare the size of this
// list with the rows read, so a repeated or unset key would make a complete invoice fail.
std::vector<int64_t> positive_distinct(const std::vector<int64_t>& keys) {
  std::vector<int64_t> out;
  for (int64_t k : keys)
    if (k > 0 && std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
  return out;
}

// Keys of `want` missing from `have`.
std::vector<int64_t> missing(const std::vector<int64_t>& want, const std::set<int64_t>& have) {
  // The result follows the order of `want`, which is the order in which the report lists the keys.
  std::vector<int64_t> out;
  for (int64_t k : want)
    if (!have.count(k)) out.push_back(k);
  return out;
}

std::string line_code(const FhrSnap& l) { return l.stokkodu.empty() ? std::to_string(l.blkodu) : l.stokkodu; }

// The switch alone is not enough: ISK_KUL_1 must be 1 and either the amount or the rate must rise
// above its threshold.
bool header_discount(const InvoiceSnapshot& s) {
  return s.isk_kul_1 == 1 && (s.isk_tutar_1 > MONEY_TOL || s.isk_oran_1 > 0.001);
}

// With no recorded keys one line is enough to pass. With keys, each must be present and the counts
// must agree: keys {1, 2} against rows {1, 2, 3} lose nothing, yet fail on 3 against 2 and name 3
// as extra.
CheckItem line_count(const InvoiceSnapshot& s, const std::vector<int64_t>& keys) {
  std::set<int64_t> read;
  for (const FhrSnap& l : s.lines) read.insert(l.blkodu);
  if (keys.empty())
    return {!s.lines.empty(), "FATURAHR satır sayısı", "≥ 1", std::to_string(s.lines.size()), ""};
  std::vector<int64_t> lost = missing(keys, read);
  std::vector<int64_t> extra = missing(std::vector<int64_t>(read.begin(), read.end()),
                                       std::set<int64_t>(keys.begin(), keys.end()));
  std::string detail;
  if (!lost.empty()) detail += "eksik BLKODU: " + key_list(lost);
  // The leading space separates this from the missing keys; the trim below removes it when only
  // extra keys are listed.
  if (!extra.empty()) detail += " fazla: " + key_list(extra);
  return {lost.empty() && s.lines.size() == keys.size(), "FATURAHR satır sayısı", std::to_string(keys.size()),
          std::to_string(s.lines.size()), util::trim(detail)};
}

// `live` holds only moves that are not deleted, so a recorded move that was deleted later counts
// as missing. With no recorded keys, the invoice needs as many live moves as lines, and at least
// one.
CheckItem move_count(const InvoiceSnapshot& s, const std::vector<ShrSnap>& live, const std::vector<int64_t>& keys) {
  if (keys.empty())
    return {live.size() == s.lines.size() && !live.empty(), "STOKHR satır sayısı", std::to_string(s.lines.size()),
            std::to_string(live.size()), ""};
  std::set<int64_t> read;
  for (const ShrSnap& m : live) read.insert(m.blkodu);
  std::vector<int64_t> lost = missing(keys, read);
  return {lost.empty() && live.size() == keys.size(), "STOKHR satır sayısı", std::to_string(keys.size()),
          std::to_string(live.size()), lost.empty() ? "" : "eksik BLKODU: " + key_list(lost)};
}

// Each live move is held against its own quantity and, through `blfhkodu`, against the quantity of
// its invoice line. An empty `live` passes here, because move_count already fails it.
CheckItem exit_quantities(const InvoiceSnapshot& s, const std::vector<ShrSnap>& live) {
  std::map<int64_t, const FhrSnap*> lines;
  // The map points into `s.lines`, which stays unchanged while the check runs.
  for (const FhrSnap& l : s.lines) lines[l.blkodu] = &l;
  std::vector<std::string> faults;
  for (const ShrSnap& m : live) {
    std::string key = std::to_string(m.blkodu);
    if (!close(m.kpb_cmik, m.miktari, QTY_TOL))
      faults.push_back("STOKHR " + key + ": CMIK=" + qty(m.kpb_cmik) + " ≠ miktar=" + qty(m.miktari));
    // Zero in this column is not compared; only a filled value has to match.
    if (m.kpb_cmik_m != 0 && !close(m.kpb_cmik_m, m.miktari, QTY_TOL))
      faults.push_back("STOKHR " + key + ": CMIK_M=" + qty(m.kpb_cmik_m) + " ≠ miktar=" + qty(m.miktari));
    // A move that points to no line of this invoice skips this comparison and raises no fault for
    // it here.
    auto it = lines.find(m.blfhkodu);
    if (it != lines.end() && !close(m.kpb_cmik, it->second->miktari, QTY_TOL))
      faults.push_back(line_code(*it->second) + ": stok çıkış " + qty(m.kpb_cmik) + " ≠ fatura satır " +
                       qty(it->second->miktari));
  }
  // Only six texts are shown; the actual value of the check carries the full fault count.
  std::vector<std::string> shown(faults.begin(), faults.begin() + std::min<size_t>(faults.size(), 6));
  return {faults.empty(), "Stok çıkış miktarı (KPB_CMIK)",
          live.empty() ? "satır miktarına eşit" : std::to_string(live.size()) + " satırda miktar = CMIK",
          faults.empty() ? "eşit" : std::to_string(faults.size()) + " satır hatalı", util::join(shown, "; ")};
}

// Without an active discount this only reports what was found and passes. With one, the discount
// amount and the header's discount total must agree within MONEY_TOL.
CheckItem document_discount(const InvoiceSnapshot& s) {
  if (!header_discount(s))
    return {true, "Belge iskontosu", "yok / kapalı",
            "ISK_KUL_1=" + std::to_string(s.isk_kul_1) + ", tutar=" + money(s.isk_tutar_1), ""};
  return {close(s.isk_tutar_1, s.toplam_isk, MONEY_TOL), "Belge iskontosu",
          "%" + qty(s.isk_oran_1) + " → " + money(s.isk_tutar_1), "TOPLAM_ISK " + money(s.toplam_isk), ""};
}

// Informational, so it passes either way. `n` counts each discounted line, while the text stops at
// eight of them.
CheckItem line_discounts(const InvoiceSnapshot& s) {
  std::vector<std::string> shown;
  size_t n = 0;
  for (const FhrSnap& l : s.lines) {
    if (!(l.isk_oran_1 > 0.001 || l.isk_tutar_1 > MONEY_TOL)) continue;
    if (++n <= 8) shown.push_back(line_code(l) + ": %" + qty(l.isk_oran_1) + " (" + money(l.isk_tutar_1) + ")");
  }
  if (n == 0) return {true, "Satır İsk.1", "yok", "tüm satırlarda %0", ""};
  return {true, "Satır İsk.1", std::to_string(n) + " satırda var", util::join(shown, ", "), ""};
}

CheckItem vat_inclusive_sum(const InvoiceSnapshot& s) {
  double sum = 0.0;
  for (const FhrSnap& l : s.lines) sum += l.kpb_kdvli;
  sum = util::round_to(sum, 2);
  // The lines are stored before the document discount, so their sum is expected to exceed the
  // grand total; both figures are shown and nothing is compared.
  if (header_discount(s))
    return {true, "Satır KDV'li toplam", "belge iskontolu — brüt satır beklenir", money(sum),
            "genel " + money(s.toplam_genel) + " (iskonto sonrası)"};
  // Lines are rounded one by one, so the sum may miss the total slightly: three lines of 33.33
  // make 99.99 and pass against 100.00.
  return {close(sum, s.toplam_genel, 0.05), "Satır KDV'li toplam", money(s.toplam_genel), money(sum), ""};
}

}  // namespace

// Works only on the snapshot and runs no query. The checks appear in the order they are pushed; an
// empty `expected_no` or an absent `expected_total` leaves its check out.
TransferVerifyResult evaluate_snapshot(const InvoiceSnapshot& s, int64_t blftkodu, const std::string& expected_no,
                                       std::optional<double> expected_total, const std::vector<int64_t>& line_keys,
                                       const std::vector<int64_t>& stok_keys) {
  TransferVerifyResult r;
  r.blftkodu = blftkodu;
  r.fatura_no = s.fatura_no.empty() ? expected_no : s.fatura_no;
  // Stops at this one failure, since the remaining checks would only compare empty values.
  if (!s.found) {
    r.checks.push_back({false, "Fatura kaydı", "Wolvox'ta var", "bulunamadı", ""});
    return r;
  }
  r.checks.push_back({s.silindi == 0, "Fatura kaydı", "aktif", s.silindi == 0 ? "aktif" : "silinmiş", ""});
  if (!expected_no.empty())
    r.checks.push_back({s.fatura_no == expected_no, "Fatura no", expected_no,
                        s.fatura_no.empty() ? "—" : s.fatura_no, ""});
  if (expected_total)
    r.checks.push_back({close(s.toplam_genel, *expected_total, MONEY_TOL), "Genel toplam", money(*expected_total),
                        money(s.toplam_genel), ""});
  // Filtered once, so that the move count and the exit quantities judge the same set of moves.
  std::vector<ShrSnap> live;
  for (const ShrSnap& m : s.stok)
    if (m.silindi == 0) live.push_back(m);
  r.checks.push_back(line_count(s, positive_distinct(line_keys)));
  r.checks.push_back(move_count(s, live, positive_distinct(stok_keys)));
  r.checks.push_back(exit_quantities(s, live));
  r.checks.push_back(document_discount(s));
  r.checks.push_back(line_discounts(s));
  r.checks.push_back(vat_inclusive_sum(s));
  r.ok = r.fail_count() == 0;
  return r;
}

}  // namespace qorvel::invoice

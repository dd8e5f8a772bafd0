/*
 * Prepares pending records for invoicing: reads them again, sets aside those that cannot be
 * invoiced and builds the drafts. Each record set aside leaves a line with its reason, which
 * no_candidate_text can show. refresh_records belongs before the filter, so that current rows are
 * judged, and merge_customer_error before a merged drafts_for, which does not compare customers
 * itself. The last two functions pick default texts from the invoice settings.
 */
#include "transfer/candidates.h"

#include "transfer/pending_state.h"
#include "transfer/run_texts.h"
#include "util/text.h"

namespace qorvel::transfer {

namespace {

// Non-blank trimmed text, else the fallback.
std::string or_default(const std::string& value, const std::string& fallback) {
  // The fallback is trimmed as well.
  std::string t = util::trim(value);
  return t.empty() ? util::trim(fallback) : t;
}

}  // namespace

// step may be empty. It runs before the read, so it is also called for records that turn out to be
// missing.
std::vector<db::BeklemeRow> refresh_records(db::BeklemeClient& client, const std::vector<db::BeklemeRow>& rows,
                                            std::vector<std::string>& skipped,
                                            const std::function<void(const db::BeklemeRow&)>& step) {
  std::vector<db::BeklemeRow> out;
  for (const auto& row : rows) {
    if (step) step(row);
    auto fresh = client.get_bekleme(row.blkodu);
    if (fresh) {
      out.push_back(std::move(*fresh));
    } else {
      skipped.push_back(blkodu_line(row.blkodu, "kayıt bulunamadı"));
    }
  }
  return out;
}

CandidateSplit filter_invoice_candidates(const std::vector<db::BeklemeRow>& rows) {
  CandidateSplit out;
  for (const auto& row : rows) {
    // Tested before the products, so an invoiced record gets this reason even when its DATASET is
    // empty.
    if (is_invoiced(row)) {
      out.skipped.push_back(blkodu_line(row.blkodu, "zaten aktarılmış"));
    } else if (parser::parse_dataset(row.dataset).empty()) {
      out.skipped.push_back(blkodu_line(row.blkodu, "DATASET ürün yok"));
    } else {
      out.valid.push_back(row);
    }
  }
  return out;
}

std::string no_candidate_text(const std::vector<std::string>& skipped) {
  std::string text = "Aktarılacak uygun kayıt yok.";
  if (!skipped.empty()) text += "\n\n" + first_lines(skipped, 10, "", "\n");
  return text;
}

// Blank codes are ignored beside a filled one: "C1" and "" pass, "C1" and "C2" do not. When all
// are blank the merge is refused too, with "—" in place of the codes.
std::optional<std::string> merge_customer_error(const std::vector<db::BeklemeRow>& valid) {
  std::set<std::string> codes;
  for (const auto& row : valid) {
    std::string code = util::trim(row.carikodu);
    if (!code.empty()) codes.insert(code);
  }
  if (codes.size() == 1) return std::nullopt;
  std::string listed = codes.empty() ? "—" : util::join({codes.begin(), codes.end()}, ", ");
  return "Tek fatura için tüm kayıtların aynı cari kodu olması gerekir.\nBulunan cariler: " + listed;
}

// Eight records give six names followed by "+2"; a record without a name appears as "#" and its
// key.
std::string merge_note(const std::vector<db::BeklemeRow>& valid) {
  std::vector<std::string> names;
  for (size_t i = 0; i < valid.size() && i < 6; ++i) {
    std::string name = util::trim(valid[i].bekleme_adi);
    names.push_back(name.empty() ? "#" + std::to_string(valid[i].blkodu) : name);
  }
  if (valid.size() > 6) names.push_back("+" + std::to_string(valid.size() - 6));
  return std::to_string(valid.size()) + " bekleme birleşik · " + util::join(names, ", ");
}

std::vector<parser::BeklemeProduct> products_of(const std::vector<db::BeklemeRow>& rows) {
  std::vector<parser::BeklemeProduct> all;
  for (const auto& r : rows) {
    auto p = parser::parse_dataset(r.dataset);
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

// A merge gives one draft whose row is the first record's, while the products come from all of
// them. Records of 100 and 50 give records_toplam 150, a sum the first row alone could not supply.
// Separate drafts leave records_toplam and merge_note at their defaults.
std::vector<InvoiceDraft> drafts_for(const std::vector<db::BeklemeRow>& valid, bool merge,
                                     const std::set<std::string>& shortage_keys) {
  std::vector<InvoiceDraft> drafts;
  if (valid.empty()) return drafts;
  if (merge) {
    InvoiceDraft d;
    d.row = valid.front();
    d.products = products_of(valid);
    d.full_transfer = true;
    d.merge_note = merge_note(valid);
    d.shortage_keys = shortage_keys;
    double toplam = 0.0;
    for (const auto& r : valid) toplam += r.toplam;
    d.records_toplam = toplam;
    drafts.push_back(std::move(d));
    return drafts;
  }
  for (const auto& row : valid) {
    InvoiceDraft d;
    d.row = row;
    d.products = parser::parse_dataset(row.dataset);
    d.full_transfer = true;
    // Each draft receives the whole set, not just the keys of its own products.
    d.shortage_keys = shortage_keys;
    drafts.push_back(std::move(d));
  }
  return drafts;
}

// A filled kasa_adi wins for every branch. Otherwise a code that contains "MANISA" once
// upper-cased takes kasa_adi_man, or "Manisa" if that is blank; other codes, a blank one included,
// take kasa_adi_trg or "MERKEZ KASA".
std::string invoice_default_kasa(const config::InvoiceDefaults& inv, const std::string& sube_kodu) {
  std::string own = util::trim(inv.kasa_adi);
  if (!own.empty()) return own;
  if (util::to_upper(sube_kodu).find("MANISA") != std::string::npos) return or_default(inv.kasa_adi_man, "Manisa");
  return or_default(inv.kasa_adi_trg, "MERKEZ KASA");
}

// The first non-blank of evrak_no_trg, evrak_no_man and "GR" wins.
std::string evrak_hint(const config::InvoiceDefaults& inv) {
  return or_default(inv.evrak_no_trg, or_default(inv.evrak_no_man, "GR"));
}

}  // namespace qorvel::transfer

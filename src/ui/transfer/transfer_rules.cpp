#include "ui/transfer/transfer_rules.h"

#include <algorithm>
#include <set>

#include "parser/dataset.h"
#include "ui/main/pending_rows.h"
#include "transfer/run_texts.h"
#include "util/text.h"

namespace qorvel::ui {

using transfer::first_lines;

namespace {

// Non-blank trimmed text, else the fallback.
std::string or_default(const std::string& value, const std::string& fallback) {
  std::string t = util::trim(value);
  return t.empty() ? util::trim(fallback) : t;
}

}  // namespace

CandidateSplit filter_invoice_candidates(const std::vector<db::BeklemeRow>& rows) {
  CandidateSplit out;
  for (const auto& row : rows) {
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

std::string merge_note(const std::vector<db::BeklemeRow>& valid) {
  std::vector<std::string> names;
  for (size_t i = 0; i < valid.size() && i < 6; ++i) {
    std::string name = util::trim(valid[i].bekleme_adi);
    names.push_back(name.empty() ? "#" + std::to_string(valid[i].blkodu) : name);
  }
  if (valid.size() > 6) names.push_back("+" + std::to_string(valid.size() - 6));
  return std::to_string(valid.size()) + " bekleme birleşik · " + util::join(names, ", ");
}

std::string invoice_default_kasa(const config::InvoiceDefaults& inv, const std::string& sube_kodu) {
  std::string own = util::trim(inv.kasa_adi);
  if (!own.empty()) return own;
  if (util::to_upper(sube_kodu).find("MANISA") != std::string::npos)
    return or_default(inv.kasa_adi_man, "Manisa");
  return or_default(inv.kasa_adi_trg, "MERKEZ KASA");
}

std::string evrak_hint(const config::InvoiceDefaults& inv) {
  return or_default(inv.evrak_no_trg, or_default(inv.evrak_no_man, "GR"));
}

Tone batch_tone(const BatchTally& t) {
  // A stop leaves records unstarted: never the tone of a finished run.
  if (t.ok == 0) return t.errors.empty() && t.not_started > 0 ? Tone::warning : Tone::error;
  return t.errors.empty() && t.not_started == 0 ? Tone::success : Tone::warning;
}

std::string summary_status_line(const std::string& summary) {
  return status_text_cut(util::replace_all(summary, "\n", " · "));
}

bool needs_result_window(const std::string& message, bool has_errors) {
  return has_errors && util::utf8_length(message) >= 420;
}

}  // namespace qorvel::ui

#include "ui/transfer/transfer_rules.h"

#include <algorithm>
#include <set>

#include "parser/dataset.h"
#include "ui/main/pending_rows.h"
#include "util/text.h"

namespace qorvel::ui {

namespace {

// Non-blank trimmed text, else the fallback.
std::string or_default(const std::string& value, const std::string& fallback) {
  std::string t = util::trim(value);
  return t.empty() ? util::trim(fallback) : t;
}

std::string first_lines(const std::vector<std::string>& lines, size_t limit,
                        const std::string& prefix, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < lines.size() && i < limit; ++i) {
    if (i > 0) out += sep;
    out += prefix + lines[i];
  }
  return out;
}

}  // namespace

std::string blkodu_line(int64_t blkodu, const std::string& text) {
  return "BLKODU " + std::to_string(blkodu) + ": " + text;
}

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

std::string batch_summary(const BatchTally& t, const std::string& verify_text) {
  std::string s = "ERP aktarım: " + std::to_string(t.ok) + "/" + std::to_string(t.total) +
                  " başarılı.\nBeklemeden silinen: " + std::to_string(t.archived) + "/" +
                  std::to_string(t.ok);
  if (!t.skipped.empty()) {
    s += "\nAtlanan: " + std::to_string(t.skipped.size()) + "\n" +
         first_lines(t.skipped, 5, "• ", "\n");
  }
  if (!t.errors.empty()) {
    s += "\n\nHatalar:\n\n" + first_lines(t.errors, 6, "", "\n\n");
    if (t.errors.size() > 6) {
      s += "\n\n… (+" + std::to_string(t.errors.size() - 6) +
           " hata daha — Aktarım logu menüsünden tümü)";
    }
  }
  if (t.ok > 0) s += verify_text;
  return s;
}

Tone batch_tone(const BatchTally& t) {
  if (t.ok == 0) return Tone::error;
  return t.errors.empty() ? Tone::success : Tone::warning;
}

std::string merged_summary(const MergedOutcome& out, const std::string& verify_text) {
  std::string s = out.message + "\nBeklemeden silinen: " + std::to_string(out.archived) + "/" +
                  std::to_string(out.total);
  if (out.skipped > 0) s += "\nAtlanan: " + std::to_string(out.skipped);
  if (!out.errors.empty()) s += "\n\nHatalar:\n" + first_lines(out.errors, 6, "• ", "\n");
  return s + verify_text;
}

std::string summary_status_line(const std::string& summary) {
  return status_text_cut(util::replace_all(summary, "\n", " · "));
}

std::string verify_summary_text(const std::vector<std::string>& lines) {
  std::string s = "\n\nWolvox kontrolü:";
  for (size_t i = 0; i < lines.size() && i < 8; ++i) s += "\n• " + lines[i];
  if (lines.size() > 8) s += "\n… (+" + std::to_string(lines.size() - 8) + " fatura daha)";
  return s;
}

std::string delete_summary(int deleted, int total, const std::vector<std::string>& failures) {
  std::string s = "Silinen: " + std::to_string(deleted) + "/" + std::to_string(total);
  if (!failures.empty()) s += "\n\n" + first_lines(failures, 5, "", "\n");
  return s;
}

bool needs_result_window(const std::string& message, bool has_errors) {
  return has_errors && util::utf8_length(message) >= 420;
}

}  // namespace qorvel::ui

/*
 * Builds the outcome texts from finished tallies by plain concatenation, with no state of its own.
 * Long lists are cut by `first_lines`, and the summaries that tell how many entries were left out
 * add that themselves.
 */
#include "transfer/run_texts.h"

namespace qorvel::transfer {

// The separator goes between lines only, the prefix before each one. An empty list or a limit of 0
// gives an empty string.
std::string first_lines(const std::vector<std::string>& lines, size_t limit,
                        const std::string& prefix, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < lines.size() && i < limit; ++i) {
    if (i > 0) out += sep;
    out += prefix + lines[i];
  }
  return out;
}

std::string blkodu_line(int64_t blkodu, const std::string& text) {
  return "BLKODU " + std::to_string(blkodu) + ": " + text;
}

// Removals are counted against the invoiced records, not against all: total 5, ok 3 and archived 2
// read "3/5" and then "2/3". Blocks for stopped, skipped and failed records appear only when there
// are some.
std::string batch_summary(const BatchTally& t, const std::string& verify_text) {
  std::string s = "ERP aktarım: " + std::to_string(t.ok) + "/" + std::to_string(t.total) +
                  " başarılı.\nBeklemeden silinen: " + std::to_string(t.archived) + "/" +
                  std::to_string(t.ok);
  if (t.stopped > 0) {
    s += "\nDurduruldu: BLKODU " + std::to_string(t.stopped_before) + " ve sonrası (" +
         std::to_string(t.stopped) + " kayıt) başlatılmadı; bekleme listesinde duruyor.";
  }
  if (!t.skipped.empty()) {
    s += "\nAtlanan: " + std::to_string(t.skipped.size()) + "\n" +
         first_lines(t.skipped, 5, "• ", "\n");
  }
  if (!t.errors.empty()) {
    s += "\n\nHatalar:\n\n" + first_lines(t.errors, 6, "", "\n\n");
    // With 8 errors, 6 are printed and the rest line says +2. The 6 here has to stay equal to the
    // limit passed above.
    if (t.errors.size() > 6) {
      s += "\n\n… (+" + std::to_string(t.errors.size() - 6) +
           " hata daha — Aktarım logu menüsünden tümü)";
    }
  }
  // A batch without any invoice has nothing to read back, so the text is left out even if one is
  // given.
  if (t.ok > 0) s += verify_text;
  return s;
}

std::string batch_status_line(const BatchTally& t) {
  std::string s = std::to_string(t.ok) + "/" + std::to_string(t.total) + " aktarıldı";
  if (!t.errors.empty()) s += " · " + std::to_string(t.errors.size()) + " hata";
  if (!t.skipped.empty()) s += " · " + std::to_string(t.skipped.size()) + " atlandı";
  if (t.stopped > 0) s += " · durduruldu, " + std::to_string(t.stopped) + " başlatılmadı";
  return s;
}

// Unlike the batch summary, this appends the read-back text unconditionally.
std::string merged_summary(const MergedOutcome& out, const std::string& verify_text) {
  std::string s = out.message + "\nBeklemeden silinen: " + std::to_string(out.archived) + "/" +
                  std::to_string(out.total);
  if (out.skipped > 0) s += "\nAtlanan: " + std::to_string(out.skipped);
  if (!out.errors.empty()) s += "\n\nHatalar:\n" + first_lines(out.errors, 6, "• ", "\n");
  return s + verify_text;
}

std::string verify_summary_text(const std::vector<std::string>& lines) {
  std::string s = "\n\nWolvox kontrolü:";
  for (size_t i = 0; i < lines.size() && i < 8; ++i) s += "\n• " + lines[i];
  // With 10 invoices, 8 are listed and this line says +2.
  if (lines.size() > 8) s += "\n… (+" + std::to_string(lines.size() - 8) + " fatura daha)";
  return s;
}

std::string delete_summary(int deleted, int total, const std::vector<std::string>& failures) {
  std::string s = "Silinen: " + std::to_string(deleted) + "/" + std::to_string(total);
  if (!failures.empty()) s += "\n\n" + first_lines(failures, 5, "", "\n");
  return s;
}

}  // namespace qorvel::transfer

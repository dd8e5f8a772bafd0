/*
 * Collects what happened to each record and turns it into text lines, a JSON document and an exit
 * code. The add_ methods and stopped() each build a RecordEntry and pass it to add(), which prints
 * it at once in text mode and stores it in both modes. finish() then writes what is left: the
 * closing notes to the error stream, or the whole document to standard output. The exit code is
 * computed from the stored entries, the mismatches and the stop flag, so it is meaningful only
 * once everything has been added.
 */
#include "cli/aktar_report.h"

#include "cli/exit_codes.h"
#include "invoice/preflight.h"
#include "transfer/run_texts.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::cli {

namespace {

// The reason of a "BLKODU {n}: {reason}" line.
std::string reason_of(const std::string& line) {
  // The first ": " ends the lead, so later colons stay in the reason: "BLKODU 12: stok: yok" gives
  // "stok: yok". A line without one is returned whole.
  const size_t colon = line.find(": ");
  return colon == std::string::npos ? line : line.substr(colon + 2);
}

// The key of a "BLKODU {n}: …" line; 0 when it has none.
int64_t key_of(const std::string& line) {
  const std::string lead = "BLKODU ";
  if (line.rfind(lead, 0) != 0) return 0;
  try {
    // stoll stops at the colon after the number. It throws when no digits follow or the number
    // does not fit, and both become 0.
    return std::stoll(line.substr(lead.size()));
  } catch (const std::exception&) {
    return 0;
  }
}

std::string text_line(const RecordEntry& e) {
  std::string line = "BLKODU " + std::to_string(e.blkodu) + ": " + e.durum;
  if (!e.fatura_no.empty()) line += " " + e.fatura_no;
  if (e.blftkodu) line += " (BLFTKODU " + std::to_string(*e.blftkodu) + ")";
  if (e.toplam) line += " " + util::format_money(*e.toplam) + " ₺";
  // Line breaks in the message are folded so that a record stays on one line for whoever reads the
  // output line by line.
  if (!e.mesaj.empty()) line += " · " + util::replace_all(e.mesaj, "\n", " · ");
  return line;
}

Json json_of(const RecordEntry& e) {
  Json j = Json::object();
  j["blkodu"] = e.blkodu;
  j["durum"] = e.durum;
  j["mesaj"] = e.mesaj;
  j["fatura_no"] = e.fatura_no;
  // blftkodu is present in every entry, as null when unknown, while toplam is left out when unset
  // and uyarilar appears for drafts alone.
  j["blftkodu"] = e.blftkodu ? Json(*e.blftkodu) : Json(nullptr);
  if (e.toplam) j["toplam"] = money_value(*e.toplam);
  if (e.durum == "taslak") j["uyarilar"] = e.uyarilar;
  return j;
}

}  // namespace

void AktarReport::add(RecordEntry e) {
  if (!json_) {
    out_ << text_line(e) << "\n";
    for (const auto& w : e.uyarilar) out_ << "  ! " << w << "\n";
    // Flushed per record so that progress shows even when the output goes to a pipe or a file.
    out_.flush();
  }
  entries_.push_back(std::move(e));
}

void AktarReport::add_line(const std::string& line, const std::string& durum, bool refused) {
  RecordEntry e;
  e.blkodu = key_of(line);
  e.durum = durum;
  e.mesaj = reason_of(line);
  e.refused = refused;
  add(std::move(e));
}

void AktarReport::add_outcome(const db::BeklemeRow& row, const transfer::UnitOutcome& u) {
  using Kind = transfer::UnitOutcome::Kind;
  RecordEntry e;
  e.blkodu = row.blkodu;
  switch (u.kind) {
    case Kind::invoiced:
      e.durum = "faturalandi";
      e.fatura_no = u.result.fatura_no;
      e.blftkodu = u.result.fatura_blkodu;
      break;
    case Kind::already_invoiced:
      // A record already invoiced counts as completed once it was removed from the pending list;
      // if nothing was removed it is still waiting and counts as refused.
      e.durum = u.removed > 0 ? "tamamlandi" : "zaten_faturali";
      e.fatura_no = u.result.fatura_no;
      e.mesaj = u.lines.empty() ? std::string() : reason_of(u.lines.front());
      e.refused = u.removed == 0;
      break;
    case Kind::refused:
      e.durum = "reddedildi";
      e.mesaj = u.lines.empty() ? std::string() : reason_of(u.lines.front());
      e.refused = true;
      break;
    case Kind::failed:
      e.durum = "hata";
      e.mesaj = u.result.message;
      e.refused = true;
      break;
  }
  // The invoice may exist although the record could not be removed. durum then stays
  // "faturalandi", but refused is set so that the exit code reports the leftover.
  if (!u.removal_errors.empty()) {
    std::vector<std::string> reasons;
    for (const auto& l : u.removal_errors) reasons.push_back(reason_of(l));
    e.mesaj += (e.mesaj.empty() ? "" : " · ") + util::join(reasons, " · ");
    e.refused = true;
  }
  add(std::move(e));
}

void AktarReport::add_draft(const transfer::InvoiceDraft& d) {
  RecordEntry e;
  e.blkodu = d.row.blkodu;
  e.durum = "taslak";
  // The view points into the blob held by d.row, so it is valid only while the draft lives; the
  // totals are computed right here.
  const std::optional<std::string_view> blob =
      d.row.genel_blob ? std::optional<std::string_view>(*d.row.genel_blob) : std::nullopt;
  e.toplam = invoice::invoice_totals(d.products, blob).toplam_genel_kpb;
  e.mesaj = util::trim(d.row.carikodu) + " " + util::trim(d.row.unvani) + " · " + std::to_string(d.products.size()) +
            " ürün";
  if (!d.merge_note.empty()) e.mesaj += " · " + d.merge_note;
  e.uyarilar = d.warnings;
  add(std::move(e));
}

void AktarReport::stopped(const std::vector<db::BeklemeRow>& left) {
  // Set even when no rows are left, since the stop decides the exit code, not the number of rows.
  // These entries are not marked refused.
  stopped_ = true;
  for (const auto& row : left) {
    RecordEntry e;
    e.blkodu = row.blkodu;
    e.durum = "durduruldu";
    e.mesaj = "beklemede kaldı";
    add(std::move(e));
  }
}

void AktarReport::set_run(bool deneme, bool birlestir, bool kapali, const std::optional<std::string>& kasa) {
  run_["deneme"] = deneme;
  run_["birlestir"] = birlestir;
  run_["kapali"] = kapali;
  run_["kasa"] = kasa ? Json(*kasa) : Json(nullptr);
}

void AktarReport::add_mismatches(const std::vector<std::string>& lines) {
  mismatches_.insert(mismatches_.end(), lines.begin(), lines.end());
}

void AktarReport::add_resolved(const std::vector<std::string>& lines) {
  resolved_.insert(resolved_.end(), lines.begin(), lines.end());
}

int AktarReport::exit_code() const {
  // A stop outranks refusals. Otherwise a single refused entry or one read-back mismatch is enough
  // for kRefused.
  if (stopped_) return kStopped;
  for (const auto& e : entries_)
    if (e.refused) return kRefused;
  return mismatches_.empty() ? kDone : kRefused;
}

void AktarReport::finish(std::ostream& err) const {
  if (!json_) {
    for (const auto& l : resolved_) err << "Yarım kalan aktarım: " << l << "\n";
    for (const auto& l : mismatches_) err << "Wolvox kontrolü: " << l << "\n";
    if (!summary_.empty()) err << summary_ << "\n";
    return;
  }
  Json j = Json::object();
  j["komut"] = "aktar";
  for (const auto& [k, v] : run_.items()) j[k] = v;
  Json records = Json::array();
  // The order of the tests below matters: an invoiced record whose removal failed is counted as
  // invoiced, although it still leads to kRefused. Drafts fall in none of the four counts, so the
  // counts need not add up to "kayit".
  int count[4] = {0, 0, 0, 0};  // invoiced, refused, skipped, stopped
  for (const auto& e : entries_) {
    records.push_back(json_of(e));
    if (e.durum == "faturalandi" || e.durum == "tamamlandi") ++count[0];
    else if (e.refused) ++count[1];
    else if (e.durum == "durduruldu") ++count[3];
    else if (e.durum == "atlandi") ++count[2];
  }
  j["kayitlar"] = records;
  j["ozet"] = {{"kayit", entries_.size()}, {"faturalanan", count[0]}, {"reddedilen", count[1]},
               {"atlanan", count[2]}, {"durdurulan", count[3]}, {"metin", summary_}};
  j["dogrulama"] = {{"tamam", mismatches_.empty()}, {"sorunlar", mismatches_}};
  j["yarim_kalanlar"] = resolved_;
  j["cikis_kodu"] = exit_code();
  print_json(out_, j);
}

}  // namespace qorvel::cli

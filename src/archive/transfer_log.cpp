/*
 * Writes one JSON file per transfer attempt into the month folder of the log root, and reads those
 * files back as a sorted list. save_transfer_log and read_entry must agree on the field names,
 * since the file is the only link between them. The month and path of an entry come from where the
 * file lies, not from its content.
 */
#include "archive/transfer_log.h"

#include <algorithm>
#include <tuple>

#include "archive/json_record.h"
#include "archive/record_limits.h"
#include "util/files.h"

namespace qorvel::archive {

using util::Json;

namespace {

std::optional<TransferLogEntry> read_entry(const MonthFile& file) {
  auto j = read_json_record(file.path, kLogFileLimit);
  if (!j || !j->is_object()) return std::nullopt;
  TransferLogEntry e;
  e.path = file.path;
  e.month = file.month;
  e.status = field_text(*j, "status");
  // An entry without a status is listed as a failure, so is_failed() holds for it.
  if (e.status.empty()) e.status = "failed";
  e.bekleme_blkodu = field_int(*j, "bekleme_blkodu");
  e.carikodu = field_text(*j, "carikodu");
  e.unvani = field_text(*j, "unvani");
  e.toplam = field_num(*j, "toplam");
  e.created_at = field_text(*j, "created_at");
  e.message = field_text(*j, "message");
  e.fatura_no = field_text(*j, "fatura_no");
  e.blftkodu = field_int(*j, "blftkodu");
  // Anything but an object is ignored and leaves the default empty object, so readers of details
  // can rely on its type.
  if (auto d = j->find("details"); d != j->end() && d->is_object()) e.details = *d;
  return e;
}

}  // namespace

TransferLog::TransferLog(RecordFolders folders, const util::Clock& clock)
    : folders_(std::move(folders)), clock_(clock) {}

fs::path TransferLog::log_root() const { return ensure_folder(folders_.app_folder, LOG_DIRNAME); }

std::vector<std::string> TransferLog::list_months() const { return month_names({log_root()}); }

fs::path TransferLog::save_transfer_log(const TransferLogInput& in) const {
  util::LocalTime now = clock_.now();
  Json j = Json::object();
  j["status"] = in.status;
  j["bekleme_blkodu"] = in.bekleme_blkodu;
  j["carikodu"] = in.carikodu;
  j["unvani"] = in.unvani;
  j["toplam"] = in.toplam;
  j["message"] = in.message;
  j["fatura_no"] = in.fatura_no;
  j["blftkodu"] = in.blftkodu;
  j["created_at"] = util::iso_timestamp(now);
  // Details that are not an object are replaced by an empty one, the same rule read_entry applies.
  j["details"] = in.details.is_object() ? in.details : Json::object();

  std::string prefix = in.status == "failed" ? "fail" : "ok";
  // Month folder, created_at and file name all come from the one clock reading, so an attempt at
  // the turn of a month cannot be split between two.
  fs::path folder = ensure_folder(log_root(), util::month_key(now));
  return write_new_json_record(
      folder, prefix + "_" + padded_key(in.bekleme_blkodu, 8) + "_" + util::file_timestamp(now), j);
}

std::vector<TransferLogEntry> TransferLog::list_logs(const std::optional<std::string>& month) const {
  std::vector<TransferLogEntry> out;
  for (const auto& file : month_files({log_root()}, month, ".json"))
    if (auto e = read_entry(file)) out.push_back(std::move(*e));
  // created_at is compared as text, which works because the timestamps are ISO. Attempts within
  // the same second are ordered by the higher bekleme_blkodu, and full ties keep the order in
  // which the files were found.
  std::stable_sort(out.begin(), out.end(), [](const TransferLogEntry& a, const TransferLogEntry& b) {
    return std::tie(a.created_at, a.bekleme_blkodu) > std::tie(b.created_at, b.bekleme_blkodu);
  });
  return out;
}

}  // namespace qorvel::archive

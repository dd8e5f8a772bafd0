/*
 * Turns a pending row into an XML record and saves it under the row's key. The row is checked
 * before anything is written, then its columns and a few notes about the save are handed to
 * save_record_xml, which picks the month folder and file name.
 */
#include "archive/original_snapshots.h"

#include "archive/record_xml.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

namespace qorvel::archive {

namespace {

// The exact column name is tried first, then any spelling that matches when upper-cased; a match
// without a usable key is passed over.
std::optional<int64_t> snapshot_key(const ArchiveRow& row) {
  if (auto key = key_value(find_field(row, "BLKODU"))) return key;
  for (const auto& f : row)
    if (util::to_upper(f.name) == "BLKODU")
      if (auto key = key_value(&f)) return key;
  return std::nullopt;
}

}  // namespace

OriginalSnapshots::OriginalSnapshots(RecordFolders folders, const util::Clock& clock)
    : folders_(std::move(folders)), clock_(clock) {}

fs::path OriginalSnapshots::original_root() const { return ensure_folder(folders_.app_folder, ORIGINAL_DIRNAME); }

fs::path OriginalSnapshots::save_original_bekleme(const ArchiveRow& row, const std::string& reason,
                                                  const std::string& fatura_no) const {
  if (row.empty()) throw ValueError("Boş veri arşivlenemez.");
  auto key = snapshot_key(row);
  if (!key) throw ValueError("BLKODU yok, orijinal arşivlenemiyor.");

  // One reading of the clock serves both saved_at and the file name, so the two agree.
  util::LocalTime now = clock_.now();
  XmlRecord xml;
  // Columns without a text and names beginning with "__" are left out; the others get a name that
  // is valid as an XML element.
  for (const auto& f : row)
    if (f.text && !f.name.starts_with("__")) xml.columns.push_back({safe_tag(f.name), *f.text});
  xml.meta.push_back({"saved_at", util::iso_timestamp(now)});
  xml.meta.push_back({"reason", reason});
  if (!fatura_no.empty()) xml.meta.push_back({"fatura_no", fatura_no});
  xml.meta.push_back({"note", "Parçalama öncesi ilk hali — build arşiv temizliği silmez."});

  return save_record_xml(original_root(), *key, now, "BeklemeOrijinal", xml);
}

}  // namespace qorvel::archive

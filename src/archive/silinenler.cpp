#include "archive/silinenler.h"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <unordered_map>

#include "archive/record_xml.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

namespace qorvel::archive {

namespace {

template <class T>
T parse_or_zero(const std::string& text) {
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() ? v : T{};
}

// The list fields of one archive file; zero and empty when it cannot be read.
ArchivedRecord read_listed(const MonthFile& file) {
  ArchivedRecord r;
  r.path = file.path;
  r.month = file.month;
  auto bytes = util::read_file(file.path);
  if (!bytes) return r;
  XmlRecord xml;
  try {
    xml = parse_record_xml(*bytes);
  } catch (const ValueError&) {
    return r;
  }
  for (const auto& col : xml.columns) {
    std::string name = util::to_upper(col.name);
    std::string text = util::trim(col.text);
    if (name == "BLKODU") r.blkodu = parse_or_zero<int64_t>(text);
    else if (name == "CARIKODU") r.carikodu = text;
    else if (name == "UNVANI") r.unvani = text;
    else if (name == "FATURA_NO") r.fatura_no = text;
    else if (name == "TOPLAM") r.toplam = parse_or_zero<double>(text);
  }
  auto at = std::find_if(xml.meta.begin(), xml.meta.end(), [](const XmlField& m) { return m.name == "deleted_at"; });
  if (at != xml.meta.end()) r.deleted_at = at->text;
  return r;
}

}  // namespace

DeletedArchive::DeletedArchive(RecordFolders folders, const util::Clock& clock)
    : folders_(std::move(folders)), clock_(clock) {}

fs::path DeletedArchive::archive_root() const { return ensure_folder(folders_.app_folder, ARCHIVE_DIRNAME); }

std::vector<fs::path> DeletedArchive::roots() const {
  return record_roots(archive_root(), folders_.exe_folder / ARCHIVE_DIRNAME);
}

std::string DeletedArchive::month_key(const std::optional<util::LocalTime>& when) const {
  return util::month_key(when.value_or(clock_.now()));
}

std::vector<std::string> DeletedArchive::list_months() const { return month_names(roots()); }

std::vector<ArchivedRecord> DeletedArchive::list_records(const std::optional<std::string>& month) const {
  std::vector<ArchivedRecord> out;
  for (const auto& file : month_files(roots(), month, ".xml")) out.push_back(read_listed(file));
  std::stable_sort(out.begin(), out.end(), [](const ArchivedRecord& a, const ArchivedRecord& b) {
    return std::tie(a.deleted_at, a.blkodu) > std::tie(b.deleted_at, b.blkodu);
  });
  return out;
}

fs::path DeletedArchive::save_record(const ArchiveRow& row, const std::string& deleted_by) const {
  if (row.empty()) throw ValueError("Boş veri arşivlenemez.");
  auto key = key_value(find_field(row, "BLKODU"));
  if (!key) throw ValueError("BLKODU yok, arşivlenemiyor.");

  util::LocalTime now = clock_.now();
  XmlRecord xml;
  for (const auto& f : row)
    if (f.text) xml.columns.push_back({safe_tag(f.name), *f.text});
  xml.meta.push_back({"deleted_at", util::iso_timestamp(now)});
  if (!deleted_by.empty()) xml.meta.push_back({"deleted_by", deleted_by});

  return save_record_xml(archive_root(), *key, now, "BeklemeKayit", xml);
}

ArchiveRow DeletedArchive::read_record(const fs::path& path) const {
  auto bytes = util::read_file(path);
  if (!bytes) throw RuntimeError("Arşiv dosyası okunamadı: " + path.string());
  ArchiveRow row;
  std::unordered_map<std::string, size_t> seen;  // a later element of the same name wins
  for (auto& col : parse_record_xml(*bytes).columns) {
    auto [it, fresh] = seen.emplace(col.name, row.size());
    if (fresh)
      row.push_back({std::move(col.name), std::move(col.text)});
    else
      row[it->second].text = std::move(col.text);
  }
  return row;
}

void DeletedArchive::delete_file(const fs::path& path) const { remove_record_file(path); }

int DeletedArchive::delete_month(const std::string& month) const {
  // Only a month folder itself, never the root or a place outside it.
  if (month.empty() || month == "." || month == ".." || fs::path(month).filename() != month) return 0;
  fs::path folder = archive_root() / month;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return 0;
  int removed = 0;
  for (const auto& file : files_in(folder, ".xml"))
    if (fs::remove(file, ec)) ++removed;
  fs::remove(folder, ec);  // stays when other files remain
  return removed;
}

}  // namespace qorvel::archive

/*
 * Stores pending records as XML files in month folders and reads them back as list entries or as
 * full rows. Saving turns a row into an XmlRecord and writes it below the primary root; reading
 * goes from month_files through parse_record_xml, after which fill_listed picks the few list
 * columns and row_of rebuilds the row. Listing covers every root that record_roots returns, while
 * saving and delete_month work in the primary root alone. The bulk listings tolerate a bad file,
 * whereas read_record throws, because its caller asked for that one file.
 */
#include "archive/silinenler.h"

#include "archive/archive_copies.h"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <unordered_map>

#include "archive/record_limits.h"
#include "archive/record_xml.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

namespace qorvel::archive {

namespace {

// The first field of that name wins; a missing one gives the same empty string as an empty one.
std::string meta_text(const XmlRecord& xml, std::string_view name) {
  auto at = std::find_if(xml.meta.begin(), xml.meta.end(), [&](const XmlField& m) { return m.name == name; });
  return at == xml.meta.end() ? std::string() : at->text;
}

template <class T>
T parse_or_zero(const std::string& text) {
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The number must fill the whole text: "12" gives 12, while "12a", "" and an out-of-range value
  // give 0. from_chars does not skip leading blanks, so fill_listed trims first.
  return ec == std::errc() && end == text.data() + text.size() ? v : T{};
}

// The list fields of a parsed archive file.
void fill_listed(ArchivedRecord& r, const XmlRecord& xml) {
  for (const auto& col : xml.columns) {
    // Names are compared in upper case, so "blkodu" in a file still matches. A repeated column
    // overwrites the earlier value, which agrees with row_of.
    std::string name = util::to_upper(col.name);
    std::string text = util::trim(col.text);
    if (name == "BLKODU") r.blkodu = parse_or_zero<int64_t>(text);
    else if (name == "CARIKODU") r.carikodu = text;
    else if (name == "UNVANI") r.unvani = text;
    else if (name == "FATURA_NO") r.fatura_no = text;
    else if (name == "TOPLAM") r.toplam = parse_or_zero<double>(text);
  }
  r.deleted_at = meta_text(xml, "deleted_at");
}

std::optional<XmlRecord> parse_file(const fs::path& path) {
  auto bytes = util::read_file(path, kRecordXmlFileLimit);
  if (!bytes) return std::nullopt;
  try {
    return parse_record_xml(*bytes);
  } catch (const ValueError&) {
    // Only malformed or over-limit XML is turned into "no record" here; other exceptions pass
    // through.
    return std::nullopt;
  }
}

// The list fields of one archive file; zero and empty when it cannot be read.
ArchivedRecord read_listed(const MonthFile& file) {
  ArchivedRecord r;
  r.path = file.path;
  r.month = file.month;
  if (auto xml = parse_file(file.path)) fill_listed(r, *xml);
  return r;
}

// Columns in document order; a repeated name keeps its first place and takes the later text.
ArchiveRow row_of(XmlRecord&& xml) {
  ArchiveRow row;
  std::unordered_map<std::string, size_t> seen;
  for (auto& col : xml.columns) {
    // row.size() is the index the column will get if it is new. For A=1, B=2, A=3 the third
    // emplace finds index 0, so the row becomes A=3, B=2.
    auto [it, fresh] = seen.emplace(col.name, row.size());
    if (fresh)
      row.push_back({std::move(col.name), std::move(col.text)});
    else
      row[it->second].text = std::move(col.text);
  }
  return row;
}

std::vector<fs::path> archive_roots(const fs::path& primary, const RecordFolders& folders) {
  return record_roots(primary, folders.exe_folder / ARCHIVE_DIRNAME);
}

}  // namespace

// The clock is kept by reference and must outlive the archive.
DeletedArchive::DeletedArchive(RecordFolders folders, const util::Clock& clock)
    : folders_(std::move(folders)), clock_(clock) {}

fs::path DeletedArchive::archive_root() const { return ensure_folder(folders_.app_folder, ARCHIVE_DIRNAME); }

std::vector<fs::path> DeletedArchive::roots() const { return archive_roots(archive_root(), folders_); }

std::string DeletedArchive::month_key(const std::optional<util::LocalTime>& when) const {
  return util::month_key(when.value_or(clock_.now()));
}

std::vector<std::string> DeletedArchive::list_months() const { return month_names(roots()); }

std::vector<ArchivedRecord> DeletedArchive::list_records(const std::optional<std::string>& month) const {
  std::vector<ArchivedRecord> out;
  for (const auto& file : month_files(roots(), month, ".xml")) out.push_back(read_listed(file));
  // deleted_at is compared as text, which follows time order for ISO timestamps of one format.
  // Equal times put the higher BLKODU first, and files without a date end up last.
  std::stable_sort(out.begin(), out.end(), [](const ArchivedRecord& a, const ArchivedRecord& b) {
    return std::tie(a.deleted_at, a.blkodu) > std::tie(b.deleted_at, b.blkodu);
  });
  return out;
}

fs::path DeletedArchive::save_record(const ArchiveRow& row, const std::string& deleted_by) const {
  if (row.empty()) throw ValueError("Boş veri arşivlenemez.");
  // The key is checked before anything is written, since the file name is built from it.
  auto key = key_value(find_field(row, "BLKODU"));
  if (!key) throw ValueError("BLKODU yok, arşivlenemiyor.");

  util::LocalTime now = clock_.now();
  XmlRecord xml;
  // A field without a value gets no element, so it is absent when the file is read back; an empty
  // text does get one.
  for (const auto& f : row)
    if (f.text) xml.columns.push_back({safe_tag(f.name), *f.text});
  // The same clock reading dates this field and the file name, so the two agree.
  xml.meta.push_back({"deleted_at", util::iso_timestamp(now)});
  if (!deleted_by.empty()) xml.meta.push_back({"deleted_by", deleted_by});

  return save_record_xml(archive_root(), *key, now, "BeklemeKayit", xml);
}

ArchiveRow DeletedArchive::read_record(const fs::path& path) const {
  auto bytes = util::read_file(path, kRecordXmlFileLimit);
  if (!bytes) throw RuntimeError("Arşiv dosyası okunamadı: " + path.string());
  return row_of(parse_record_xml(*bytes));
}

std::vector<ArchiveCopy> list_archive_copies(const RecordFolders& folders, const std::optional<std::string>& month) {
  std::vector<ArchiveCopy> out;
  const fs::path primary = DeletedArchive(folders).archive_root();
  for (const auto& file : month_files(archive_roots(primary, folders), month, ".xml")) {
    auto xml = parse_file(file.path);
    // Unreadable files are dropped here, unlike in list_records, because a copy without its row
    // has nothing to offer.
    if (!xml) continue;
    ArchiveCopy copy;
    copy.listed.path = file.path;
    copy.listed.month = file.month;
    fill_listed(copy.listed, *xml);
    copy.deleted_by = meta_text(*xml, "deleted_by");
    // row_of moves the column texts out of the XML, so it has to come after fill_listed and
    // meta_text.
    copy.row = row_of(std::move(*xml));
    out.push_back(std::move(copy));
  }
  return out;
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
  // Removing a folder that is not empty fails, and the error lands in ec instead of being thrown.
  fs::remove(folder, ec);  // stays when other files remain
  return removed;
}

}  // namespace qorvel::archive

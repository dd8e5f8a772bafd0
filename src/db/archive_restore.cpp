/*
 * Puts archived pending records back into the database one by one and words the outcome for the
 * user. Each record has its file read and its key settled, may be given an invoice number, and is
 * then checked for presence, inserted and only at the end removed from the archive. All records
 * share one report, and an exception in one of them ends up there as a line, so the loop goes on.
 */
#include "db/archive_restore.h"

#include <cctype>
#include <exception>

#include "db/archive_values.h"
#include "util/text.h"

namespace qorvel::db {

namespace {

constexpr size_t kShownErrors = 5;

// The pointer leads into `row`, so it holds only while the row lives and does not grow;
// restore_key uses it at once.
const archive::ArchiveField* key_field(const archive::ArchiveRow& row) {
  for (const auto& f : row)
    if (util::to_upper(f.name) == "BLKODU") return &f;
  return nullptr;
}

// Counts the record as restored or skipped, or adds its error line; a row
// inserted whose file stays is restored and has an error line too.
void mark_invoiced(archive::ArchiveRow& row, const std::string& fatura_no) {
  for (auto& f : row)
    if (util::to_upper(f.name) == "FATURA_NO") {
      f.text = fatura_no;
      return;
    }
  row.push_back({"FATURA_NO", fatura_no});
}

void restore_one(BeklemeClient& client, const archive::DeletedArchive& archive,
                 const archive::ArchivedRecord& record, const std::map<int64_t, std::string>& invoiced,
                 RestoreReport& report) {
  int64_t key = listed_key(record);
  // Names the stage for the error line. It stays empty while the file is read and the key is
  // checked, so errors there show only their own text.
  const char* step = "";
  bool inserted = false;
  try {
    archive::ArchiveRow row = archive.read_record(record.path);
    key = restore_key(row, key);
    if (auto it = invoiced.find(key); it != invoiced.end()) mark_invoiced(row, it->second);
    if (client.exists_bekleme(key)) {
      ++report.skipped;
      return;
    }
    step = "Kayıt eklenemedi: ";
    client.insert_bekleme_full(from_archive_row(row));
    inserted = true;
    step = "geri yüklendi, arşiv dosyası silinemedi: ";
    // Comes after the insert, because removing the file first would lose the record if the insert
    // failed.
    archive.delete_file(record.path);
    ++report.restored;
  } catch (const std::exception& e) {
    if (inserted) ++report.restored;
    // One line per record: database messages come in several lines.
    const std::string text = util::replace_all(util::trim(e.what()), "\n", " ");
    report.errors.push_back(std::to_string(key) + ": " + step + text);
  }
}

}  // namespace

int64_t listed_key(const archive::ArchivedRecord& record) {
  if (record.blkodu != 0) return record.blkodu;
  const std::string name = record.filename();
  int64_t key = 0;
  // Eighteen digits always fit in int64_t, so a longer number is cut instead of overflowing.
  // "4512_x" gives 4512, and a name with no leading digit gives 0.
  for (size_t i = 0; i < name.size() && i < 18 && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
    key = key * 10 + (name[i] - '0');
  return key;
}

int64_t restore_key(const archive::ArchiveRow& row, int64_t listed) {
  return archive::key_value(key_field(row)).value_or(listed);
}

RestoreReport restore_archived(BeklemeClient& client, const archive::DeletedArchive& archive,
                               const std::vector<archive::ArchivedRecord>& records,
                               const std::map<int64_t, std::string>& invoiced) {
  RestoreReport report;
  for (const auto& record : records) restore_one(client, archive, record, invoiced, report);
  return report;
}

std::string restore_message(const RestoreReport& report) {
  std::string text = "Geri yüklendi: " + std::to_string(report.restored);
  if (report.skipped > 0) text += "\nZaten DB'de olan (atlandı): " + std::to_string(report.skipped);
  if (!report.errors.empty()) {
    text += "\n\nHatalar:";
    for (size_t i = 0; i < report.errors.size() && i < kShownErrors; ++i) text += "\n" + report.errors[i];
  }
  return text;
}

}  // namespace qorvel::db

/*
 * Writes an archive copy of a pending record, deletes the record and reports whether it is gone.
 * The copy has to come first, as there is no row left to read after the delete. Failures are
 * returned as a reason.
 */
#include "transfer/archive_delete.h"

#include <exception>

#include "db/archive_values.h"
#include "util/text.h"

namespace qorvel::transfer {

namespace {

std::string id_text(int64_t blkodu) { return "BLKODU=" + std::to_string(blkodu); }

}  // namespace

std::string deleted_by_name(const std::string& kaydeden) {
  std::string name = util::trim(kaydeden);
  return name.empty() ? "sa" : name;
}

ArchiveDeleteOutcome archive_and_delete(db::BeklemeClient& client, int64_t blkodu,
                                        const std::string& deleted_by,
                                        const archive::DeletedArchive& archive, std::ostream& diag,
                                        bool require_archive, const RemoveRecord& remove) {
  // Declared outside the try so that the outcome of a failed delete still names the copy already
  // written.
  std::filesystem::path copy;
  try {
    auto full = client.get_bekleme_full(blkodu);
    if (!full || full->empty()) {
      // A record that is already gone counts as success without a copy; one that exists but cannot
      // be read is left in place.
      if (!client.exists_bekleme(blkodu)) return {true, {}, {}};
      return {false, "kayıt okunamadı", {}};
    }
    try {
      copy = archive.save_record(db::to_archive_row(*full), deleted_by);
    } catch (const std::exception& e) {
      diag << "Arşiv hatası " << id_text(blkodu) << ": " << e.what() << "\n";
      if (require_archive) return {false, std::string("arşivlenemedi (") + e.what() + ")", copy};
    }
    const int64_t count = remove ? remove(blkodu) : client.delete_bekleme(blkodu);
    // Zero rows removed is still success when the record no longer exists, for example because
    // another client deleted it in between.
    if (count > 0 || !client.exists_bekleme(blkodu)) return {true, {}, copy};
    diag << "Silinemedi " << id_text(blkodu) << " (rowcount=" << count
         << ", arşiv=" << (copy.empty() ? "yok" : "ok") << ")\n";
    return {false, "silinemedi", copy};
  } catch (const std::exception& e) {
    diag << "Arşiv/sil hatası " << id_text(blkodu) << ": " << e.what() << "\n";
    return {false, std::string("silinemedi (") + e.what() + ")", copy};
  }
}

}  // namespace qorvel::transfer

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
                                        bool require_archive) {
  try {
    auto full = client.get_bekleme_full(blkodu);
    if (!full || full->empty()) {
      if (!client.exists_bekleme(blkodu)) return {true, {}};
      return {false, "kayıt okunamadı"};
    }
    bool archived = false;
    try {
      archive.save_record(db::to_archive_row(*full), deleted_by);
      archived = true;
    } catch (const std::exception& e) {
      diag << "Arşiv hatası " << id_text(blkodu) << ": " << e.what() << "\n";
      if (require_archive) return {false, std::string("arşivlenemedi (") + e.what() + ")"};
    }
    const int64_t count = client.delete_bekleme(blkodu);
    if (count > 0 || !client.exists_bekleme(blkodu)) return {true, {}};
    diag << "Silinemedi " << id_text(blkodu) << " (rowcount=" << count
         << ", arşiv=" << (archived ? "ok" : "yok") << ")\n";
    return {false, "silinemedi"};
  } catch (const std::exception& e) {
    diag << "Arşiv/sil hatası " << id_text(blkodu) << ": " << e.what() << "\n";
    return {false, std::string("silinemedi (") + e.what() + ")"};
  }
}

}  // namespace qorvel::transfer

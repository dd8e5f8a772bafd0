#pragma once
// The pending-list operation set that both sources implement, and the choice
// of the active source from the settings.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/db_settings.h"
#include "db/bekleme_claim.h"
#include "db/kept_connection.h"
#include "db/rows.h"

namespace qorvel::db {

// Every call opens its own connection and closes it before returning,
// unless the caller keeps one for a series of calls.
class BeklemeClient {
 public:
  virtual ~BeklemeClient() = default;

  // Keeps one connection for every call until the returned keeping ends
  // (one command of the window); null when the source keeps none.
  virtual std::unique_ptr<ConnectionKeeper::Keeping> keep_connection() { return nullptr; }
  // Claims records for a transfer (see bekleme_claim.h); a source that cannot
  // lock rows only checks their presence.
  virtual std::unique_ptr<BeklemeClaim> claim_bekleme() { return std::make_unique<UnlockedClaim>(*this); }

  // Never throws: (false, error text) on failure.
  virtual std::pair<bool, std::string> test_connection() = 0;
  // Newest first, at most `limit` rows, narrowed by the client's filter mode.
  virtual std::vector<BeklemeRow> list_bekleme(int limit = 500) = 0;
  virtual std::vector<std::string> list_kaydeden() = 0;
  virtual std::optional<BeklemeRow> get_bekleme(int64_t blkodu) = 0;
  virtual void update_fis_notu(int64_t blkodu, const std::string& note) = 0;
  virtual void update_fatura_no(int64_t blkodu, const std::string& fatura_no) = 0;
  // Absent optional values leave their column untouched; an empty text writes
  // an empty text. Throws when the record does not exist.
  virtual int64_t update_bekleme_dataset(int64_t blkodu, const std::string& dataset, double toplam,
                                         const std::optional<std::string>& odeme_blob = std::nullopt,
                                         const std::optional<std::string>& genel_blob = std::nullopt,
                                         const std::optional<std::string>& fis_notu = std::nullopt) = 0;
  virtual std::optional<BeklemeFullRecord> get_bekleme_full(int64_t blkodu) = 0;
  virtual int64_t delete_bekleme(int64_t blkodu) = 0;
  // Throws ValueError "Geri yüklenecek veri boş." for an empty record.
  virtual void insert_bekleme_full(const BeklemeFullRecord& data) = 0;
  virtual bool exists_bekleme(int64_t blkodu) = 0;
  // Distinct non-blank branch codes.
  virtual std::vector<std::string> list_sube_kodlari() = 0;
};

// "firebird", "sql" or empty.
std::string resolve_bekleme_source(const config::DbSettingsFile& dbf);

// The client of the active source. Throws RuntimeError with the Turkish
// configuration message when the source is not usable.
std::unique_ptr<BeklemeClient> create_bekleme_client(const config::AppConfig& cfg,
                                                     const config::DbSettingsFile& dbf);
// Same, with both settings loaded afresh.
std::unique_ptr<BeklemeClient> create_bekleme_client(
    const config::ConfigEnv& env = config::ConfigEnv::system());

// Recorder names of the active source; connection errors propagate.
std::vector<std::string> list_kaydeden_choices(const config::AppConfig& cfg,
                                               const config::DbSettingsFile& dbf);

}  // namespace qorvel::db

#pragma once
// The pending list in a Firebird database file.
#include <string>
#include <vector>

#include "config/app_config.h"
#include "db/bekleme.h"
#include "db/fb_connection.h"

namespace qorvel::db {

// The database setting, or host/port:database when a host is set and the
// database text does not already name it.
std::string firebird_connection_string(const config::FirebirdSettings& s);
// Connection parameters of a settings section ("UTF8" when no character set is set).
FbConnectParams firebird_connect_params(const config::FirebirdSettings& s, int connect_timeout_seconds = 5);

// A name written into SQL unquoted: only ASCII letters, digits, "_" and "$".
// Otherwise throws naming it: RuntimeError for a "tablo" (a setting),
// ValueError for a "sütun" (a stored record).
const std::string& checked_fb_name(const std::string& name, const char* kind);

// The WHERE part of the list and its parameters for a filter mode.
struct ListFilter {
  std::string where;  // "" or " WHERE ..."
  Params params;
};
ListFilter bekleme_list_filter(const std::string& mode, const std::string& sube_kodu,
                               const std::vector<std::string>& kaydeden);

class FirebirdClient : public BeklemeClient {
 public:
  // Any mode other than "sube" or "kaydeden" is taken as "sube".
  explicit FirebirdClient(config::FirebirdSettings settings = {}, std::string filter_mode = "sube",
                          int connect_timeout_seconds = 5);
  // With connections from `open` instead of the settings' own.
  FirebirdClient(config::FirebirdSettings settings, std::string filter_mode, ConnectionKeeper::Opener open);

  const config::FirebirdSettings& settings() const { return settings_; }
  const std::string& filter_mode() const { return filter_mode_; }

  std::unique_ptr<ConnectionKeeper::Keeping> keep_connection() override { return keeper_.keep(); }
  // Rows locked WITH LOCK in the (kept) connection's transaction.
  std::unique_ptr<BeklemeClaim> claim_bekleme() override;

  std::pair<bool, std::string> test_connection() override;
  std::vector<BeklemeRow> list_bekleme(int limit = 500) override;
  std::vector<std::string> list_kaydeden() override;
  std::vector<std::string> list_sube_kodlari() override;
  void update_fis_notu(int64_t blkodu, const std::string& note) override;
  void update_fatura_no(int64_t blkodu, const std::string& fatura_no) override;
  int64_t update_bekleme_dataset(int64_t blkodu, const std::string& dataset, double toplam,
                                 const std::optional<std::string>& odeme_blob = std::nullopt,
                                 const std::optional<std::string>& genel_blob = std::nullopt,
                                 const std::optional<std::string>& fis_notu = std::nullopt) override;
  std::optional<BeklemeFullRecord> get_bekleme_full(int64_t blkodu) override;
  int64_t delete_bekleme(int64_t blkodu) override;
  void insert_bekleme_full(const BeklemeFullRecord& data) override;
  bool exists_bekleme(int64_t blkodu) override;
  std::optional<BeklemeRow> get_bekleme(int64_t blkodu) override;

 private:
  std::unique_ptr<Connection> connect() const;
  const std::string& table() const { return checked_fb_name(settings_.bekleme_table, "tablo"); }
  std::vector<std::string> distinct_names(const std::string& sql);
  void update_column(int64_t blkodu, const char* column, const std::string& value);

  config::FirebirdSettings settings_;
  std::string filter_mode_;
  int connect_timeout_seconds_;
  mutable ConnectionKeeper keeper_;
};

}  // namespace qorvel::db

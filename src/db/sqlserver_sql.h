#pragma once
// The SQL Server statements of the pending list, as pure functions: every
// name from the settings or a stored record is bracket-quoted, every value a
// parameter.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/bekleme_claim.h"
#include "db/value.h"

namespace qorvel::db {

struct SqlStatement {
  std::string sql;
  Params params;
  bool operator==(const SqlStatement&) const = default;
};

// How list_bekleme narrows the list: by branch ("sube") or by recorder names.
struct BeklemeFilter {
  std::string mode = "sube";
  std::string sube_kodu;
  std::vector<std::string> kaydeden;
};

namespace mssql {

// "BLKODU, BEKLEME_ADI, ..., GENEL_BLOB"
std::string bekleme_columns();
// " WHERE ..." (leading space) or empty, with its parameters appended to `params`.
std::string bekleme_where(const BeklemeFilter& filter, Params& params);

SqlStatement list_bekleme(const std::string& table, int limit, const BeklemeFilter& filter);
SqlStatement get_bekleme(const std::string& table, int64_t blkodu);
SqlStatement exists_bekleme(const std::string& table, int64_t blkodu);
SqlStatement update_fis_notu(const std::string& table, int64_t blkodu, const std::string& note);
SqlStatement update_fatura_no(const std::string& table, int64_t blkodu, const std::string& fatura_no);
SqlStatement update_bekleme_dataset(const std::string& table, int64_t blkodu, const std::string& dataset,
                                    double toplam, const std::optional<std::string>& odeme_blob,
                                    const std::optional<std::string>& genel_blob,
                                    const std::optional<std::string>& fis_notu);
// The probe after an UPDATE that changed nothing.
SqlStatement find_bekleme_key(const std::string& table, int64_t blkodu);
SqlStatement get_bekleme_full(const std::string& table, int64_t blkodu);
SqlStatement delete_bekleme(const std::string& table, int64_t blkodu);
// A claim's statements: a lock wait of 5 s, then the row locked for update.
ClaimStatements claim_bekleme(const std::string& table);
// Non-null columns in record order, BLKODU appended when missing.
SqlStatement insert_bekleme_full(const std::string& table, const std::vector<std::pair<std::string, Value>>& record);
std::string identity_insert(const std::string& table, bool on);
SqlStatement list_sube_kodlari(const std::string& table);
SqlStatement list_sube_kodlari_cari(const std::string& db);
SqlStatement list_kaydeden_fatura(const std::string& erp_db, const std::string& source_app);
SqlStatement list_kaydeden_bekleme(const std::string& table);

}  // namespace mssql
}  // namespace qorvel::db

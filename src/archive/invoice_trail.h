#pragma once
// Invoice trails: one JSON file per invoice written into the ERP, holding the
// keys of every row written for it, so that it can be checked and undone.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/record_folders.h"
#include "util/clock.h"

namespace qorvel::archive {

class TrailSaleIndex;

inline constexpr const char* TRAIL_DIRNAME = "faturalar";

// The money and quantity values the program wrote into one ERP row, so a
// later check can tell exactly which column was changed afterwards.
struct WrittenRow {
  int64_t blkodu = 0;
  std::vector<std::pair<std::string, double>> values;  // column, value; in column order
};
struct WrittenTable {
  std::string table;  // "FATURA", "FATURAHR", "STOKHR", "CARIHR", "KASAHR"
  std::vector<WrittenRow> rows;
};
using WrittenAmounts = std::vector<WrittenTable>;
// Adds a row under its table, keeping the tables in first-written order.
void add_written_row(WrittenAmounts& amounts, const std::string& table, WrittenRow row);

struct InvoiceTrail {
  fs::path path;
  int64_t blftkodu = 0;
  std::string fatura_no;
  std::string carikodu;
  std::string unvani;
  int64_t bekleme_blkodu = 0;
  std::string created_at;
  double toplam = 0.0;
  std::vector<int64_t> faturahr_kodlari;
  std::vector<int64_t> stokhr_kodlari;
  std::vector<int64_t> carihr_kodlari;
  std::vector<int64_t> kasahr_kodlari;
  std::vector<int64_t> bekleme_blkodlari;
  bool undone = false;
  // The key now holds another invoice: never checked, repaired or undone.
  bool stale = false;
  std::string stale_reason;
  WrittenAmounts yazilan;  // empty for trails of older versions

  std::string filename() const { return path.filename().string(); }
  // The merged pending keys; older trails only carry the single key.
  std::vector<int64_t> all_bekleme_blkodlari() const;
};

// What the invoice service hands over for one created invoice.
struct TrailInput {
  int64_t blftkodu = 0;
  std::string fatura_no;
  std::string carikodu;
  std::string unvani;
  int64_t bekleme_blkodu = 0;
  double toplam = 0.0;
  std::vector<int64_t> faturahr_kodlari;
  std::vector<int64_t> stokhr_kodlari;
  std::vector<int64_t> carihr_kodlari;
  std::vector<int64_t> kasahr_kodlari;
  std::vector<int64_t> bekleme_blkodlari;
  std::string created_by;
  WrittenAmounts yazilan;
};

// One trail file; absent when it cannot be read.
std::optional<InvoiceTrail> read_trail(const fs::path& path);

class TrailStore {
 public:
  TrailStore(RecordFolders folders = RecordFolders::standard(), const util::Clock& clock = util::system_clock());

  // The primary root, created.
  fs::path trail_root() const;
  std::vector<std::string> list_months() const;
  // Writes a new trail file and returns its path; a second trail of the same
  // invoice within the same second gets its own name. Throws RuntimeError.
  fs::path save_trail(const TrailInput& in) const;
  // Trails of one month (or of all), newest first; unreadable files are left out.
  std::vector<InvoiceTrail> list_trails(const std::optional<std::string>& month = std::nullopt) const;
  // Trails that name any of the pending sale keys, newest first, unread ones
  // left out. The first call indexes the trails written before the index existed.
  std::vector<InvoiceTrail> trails_of_sales(const std::vector<int64_t>& sale_keys) const;
  // Trails of every month whose file name carries the invoice key, unread ones left out.
  std::vector<InvoiceTrail> trails_of_key(int64_t blftkodu) const;
  // Flags the trail as undone; an unreadable file is left alone. Write errors throw.
  void mark_undone(const fs::path& path) const;
  // Flags the trail as naming an invoice that is no longer its own; same rules.
  void mark_stale(const fs::path& path, const std::string& reason) const;
  void delete_trail_file(const fs::path& path) const;

 private:
  std::vector<fs::path> roots() const;
  fs::path index_root() const;
  void index_earlier_trails(const TrailSaleIndex& index, const fs::path& index_folder) const;

  RecordFolders folders_;
  const util::Clock& clock_;
};

}  // namespace qorvel::archive

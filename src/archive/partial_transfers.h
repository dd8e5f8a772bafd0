#pragma once
// The partial-transfer history: one JSON file per pending record listing every
// partial transfer taken from it, kept after the record itself is gone.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/record_folders.h"
#include "util/clock.h"

namespace qorvel::archive {

inline constexpr const char* PARTIAL_DIRNAME = "parcali_aktarim";

struct PartialProductLine {
  int64_t rec_no = 0;
  std::string stok_kodu;
  std::string barkodu;
  std::string stok_adi;
  double miktari = 0.0;
  double tutar = 0.0;  // VAT-included line amount
  bool operator==(const PartialProductLine&) const = default;
};

struct PartialTransferEvent {
  int64_t bekleme_blkodu = 0;
  std::string fatura_no;
  int64_t blftkodu = 0;
  std::string created_at;
  double transferred_total = 0.0;
  double remaining_total = 0.0;
  int64_t remaining_count = 0;
  std::vector<PartialProductLine> products;
  std::string message;
  int64_t old_blkodu = 0;
  int64_t new_blkodu = 0;

  // Short product text for lists: "A, B +3"; "—" without products.
  std::string product_summary() const;
  bool operator==(const PartialTransferEvent&) const = default;
};

// One partial transfer as the main window reports it.
struct PartialTransferInput {
  int64_t bekleme_blkodu = 0;
  std::string fatura_no;
  int64_t blftkodu = 0;
  double transferred_total = 0.0;
  double remaining_total = 0.0;
  int64_t remaining_count = 0;
  std::vector<PartialProductLine> products;
  std::string message;
  int64_t old_blkodu = 0;
  int64_t new_blkodu = 0;
};

class PartialHistory {
 public:
  PartialHistory(RecordFolders folders = RecordFolders::standard(), const util::Clock& clock = util::system_clock());

  fs::path partial_root() const;
  // Oldest first; empty when there is no readable history.
  std::vector<PartialTransferEvent> load_partial_transfers(int64_t bekleme_blkodu) const;
  // Appends the event to the history of the record's (new) key, carrying over
  // the history of its old key, and returns it. Throws RuntimeError.
  PartialTransferEvent save_partial_transfer(const PartialTransferInput& in) const;

 private:
  fs::path history_file(int64_t key) const;

  RecordFolders folders_;
  const util::Clock& clock_;
};

}  // namespace qorvel::archive

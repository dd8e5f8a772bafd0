// The trail, transfer-log and partial-history readers on any bytes: never an
// exception or a crash, at most one record per file.
#include <cstdint>
#include <string_view>

#include "archive/invoice_trail.h"
#include "archive/json_record.h"
#include "archive/partial_transfers.h"
#include "archive/transfer_log.h"
#include "fuzz_files.h"

using namespace qorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_json_reader(bytes);
  // Both are static, so they are built once per process and every later input reuses them; the
  // month and stamp in the file names below match the fixed clock.
  static const archive::RecordFolders folders{fuzz_dir() / "Qorvel", fuzz_dir() / "exe"};
  static const util::FixedClock clock({2026, 5, 26, 15, 41, 39});
  // The file names never change, so each input replaces the file of the one before and the folders
  // cannot collect more than one record. That is what makes the bound of one below hold.
  util::atomic_write(folders.app_folder / archive::TRAIL_DIRNAME / "2026-05" / "0000001_20260526_154139.json", bytes);
  util::atomic_write(folders.app_folder / archive::LOG_DIRNAME / "2026-05" / "ok_00000001_20260526_154139.json", bytes);
  util::atomic_write(folders.app_folder / archive::PARTIAL_DIRNAME / "00000001.json", bytes);

  auto trails = archive::TrailStore(folders, clock).list_trails();
  // Zero is a valid result too: bytes that do not parse as a JSON object give no trail.
  FUZZ_CHECK(trails.size() <= 1);
  for (const auto& t : trails) (void)t.all_bekleme_blkodlari();
  auto logs = archive::TransferLog(folders, clock).list_logs("2026-05");
  FUZZ_CHECK(logs.size() <= 1);
  // Key 1 belongs to the file 00000001.json written above.
  for (const auto& e : archive::PartialHistory(folders, clock).load_partial_transfers(1)) (void)e.product_summary();
  return 0;
}

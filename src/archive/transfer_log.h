#pragma once
// The transfer log: one JSON file per attempt to invoice a pending record,
// successful or not.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/record_folders.h"
#include "util/clock.h"
#include "util/json_file.h"

namespace qorvel::archive {

inline constexpr const char* LOG_DIRNAME = "aktarim_log";

struct TransferLogEntry {
  fs::path path;
  std::string month;
  std::string status;
  int64_t bekleme_blkodu = 0;
  std::string carikodu;
  std::string unvani;
  double toplam = 0.0;
  std::string created_at;
  std::string message;
  std::string fatura_no;
  int64_t blftkodu = 0;
  util::Json details = util::Json::object();

  bool is_failed() const { return status == "failed"; }
};

// One attempt as the main window reports it.
struct TransferLogInput {
  std::string status;
  int64_t bekleme_blkodu = 0;
  std::string carikodu;
  std::string unvani;
  double toplam = 0.0;
  std::string message;
  std::string fatura_no;
  int64_t blftkodu = 0;
  util::Json details = util::Json::object();
};

class TransferLog {
 public:
  TransferLog(RecordFolders folders = RecordFolders::standard(), const util::Clock& clock = util::system_clock());

  fs::path log_root() const;
  std::vector<std::string> list_months() const;
  // Writes a new log file and returns it; a second attempt with the same
  // outcome within the same second gets its own name. Throws RuntimeError.
  fs::path save_transfer_log(const TransferLogInput& in) const;
  // Newest first; unreadable files are left out.
  std::vector<TransferLogEntry> list_logs(const std::optional<std::string>& month = std::nullopt) const;

 private:
  RecordFolders folders_;
  const util::Clock& clock_;
};

}  // namespace qorvel::archive

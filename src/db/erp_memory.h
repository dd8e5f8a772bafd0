#pragma once
// What the ERP clients of one program run remember between commands, so that
// a new client reads only rows written since an earlier one read its part:
// the highest document numbers and the invoice lines that carry a pending
// sale. The entries are keyed by the database they came from.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qorvel::db {

// The file in the application folder that keeps the marks between starts.
inline constexpr const char* NUMBER_MARKS_FILENAME = "numara_imleri.json";

// Highest document numbers already found, each with the highest row key
// read when it was found.
class NumberMarks {
 public:
  struct Mark {
    std::string number;
    int64_t high_key = 0;  // the key mark: where keys were drawn up to
    // The highest key read above the mark: rows keyed by hand or by another
    // program sit there, and are read again only when newer.
    int64_t top_key = 0;
    // Keys just below high_key that no visible row held when read: another
    // workstation's row may still commit there. Too many to name: the whole
    // band below high_key is read again instead.
    std::vector<int64_t> unseen;
    bool whole_band = false;
  };

  // Keeps the marks in `file` too: read now, written as they change (at most
  // once a second while they keep changing) and when the marks are let go, so
  // the next start follows them instead of reading every number again. A mark
  // only shortens a read: an older file costs a read of the rows written
  // since, a lost one a whole read; a damaged entry is ignored, and a failed
  // write is no error.
  void keep_in(std::filesystem::path file);

  NumberMarks() = default;
  NumberMarks(const NumberMarks&) = delete;
  NumberMarks& operator=(const NumberMarks&) = delete;
  ~NumberMarks();

  std::optional<Mark> find(const std::string& key) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    auto it = marks_.find(key);
    if (it == marks_.end()) return std::nullopt;
    return it->second;
  }
  void put(const std::string& key, Mark mark) {
    const std::lock_guard<std::mutex> lock(mutex_);
    marks_[key] = std::move(mark);
    changed();
  }
  void drop(const std::string& key) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (marks_.erase(key)) changed();
  }

 private:
  // With the mutex held. A run takes several numbers for each invoice: one
  // write a second serves the same purpose as one write per number.
  void changed();
  // With the mutex held; a small file written without a sync.
  void save();

  mutable std::mutex mutex_;
  std::map<std::string, Mark> marks_;
  std::filesystem::path file_;
  bool unsaved_ = false;
  std::chrono::steady_clock::time_point saved_at_{};
};

// Invoice lines (FATURAHR) already read, by line key: the pending sale each
// carries in EKBILGI_1 and its invoice.
class SaleLines {
 public:
  struct Line {
    int64_t sale = 0;
    int64_t invoice = 0;
  };
  // Lines with keys above `from` and up to `upto` were read.
  struct Span {
    int64_t from = 0;
    int64_t upto = 0;
    std::map<int64_t, Line> lines;
  };

  // Runs f on the database's span, alone.
  template <class F>
  auto with_span(const std::string& database, F&& f) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return f(spans_[database]);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Span> spans_;
};

struct ErpMemory {
  NumberMarks numbers;
  SaleLines sale_lines;
};

}  // namespace qorvel::db

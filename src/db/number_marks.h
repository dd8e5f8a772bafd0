#pragma once
// Highest document numbers already found, each with the highest row key read
// when it was found. Clients of one database share them for the program's
// run, so that only the first of them reads a prefix's numbers whole and the
// others read only rows written since.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace qorvel::db {

class NumberMarks {
 public:
  struct Mark {
    std::string number;
    int64_t high_key = 0;
  };

  std::optional<Mark> find(const std::string& key) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    auto it = marks_.find(key);
    if (it == marks_.end()) return std::nullopt;
    return it->second;
  }
  void put(const std::string& key, Mark mark) {
    const std::lock_guard<std::mutex> lock(mutex_);
    marks_[key] = std::move(mark);
  }
  void drop(const std::string& key) {
    const std::lock_guard<std::mutex> lock(mutex_);
    marks_.erase(key);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Mark> marks_;
};

}  // namespace qorvel::db

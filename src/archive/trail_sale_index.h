#pragma once
// Which trails name a pending sale, found without reading every trail the
// installation ever wrote: one line per (sale key, trail) in a file per range
// of sale keys. A trail's lines are added when it is written; the first lookup
// adds those of trails written before the index existed.
#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qorvel::archive {

namespace fs = std::filesystem;

inline constexpr const char* TRAIL_INDEX_DIRNAME = "iz_dizini";

// A trail as the index names it: its month folder and file name.
struct TrailRef {
  std::string month;
  std::string name;
  bool operator<(const TrailRef& o) const { return std::tie(month, name) < std::tie(o.month, o.name); }
  bool operator==(const TrailRef&) const = default;
};

class TrailSaleIndex {
 public:
  explicit TrailSaleIndex(fs::path root);

  // Notes that `trail` names the sale keys. Not synced: a trail whose lines a
  // power cut takes is one whose transfer the journal still holds. Throws RuntimeError.
  void add(const TrailRef& trail, const std::vector<int64_t>& sale_keys) const;
  // The same for many trails, one addition per file.
  void add_all(const std::vector<std::pair<TrailRef, std::vector<int64_t>>>& trails) const;
  // Trails noted for any of the keys, each once; damaged lines are skipped.
  std::vector<TrailRef> trails_of(const std::vector<int64_t>& sale_keys) const;

  // Whether the lines of the trails written before the index are in.
  bool complete() const;
  void mark_complete() const;

 private:
  fs::path bucket_of(int64_t sale_key) const;
  fs::path root_;
};

// Whether a month or file name from the index can only name a file in a month folder.
bool plain_name(const std::string& name);

}  // namespace qorvel::archive

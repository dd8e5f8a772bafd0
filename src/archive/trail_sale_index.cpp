/*
 * Maps sale keys to the trails that name them, using append-only text files that each hold a range
 * of keys. add_all groups its lines by bucket file and appends them; trails_of reads just the
 * buckets its keys fall in and filters the lines. Nothing is rewritten or removed, so duplicates
 * and cut-off lines are dealt with on reading. A separate mark file records that the older trails
 * have been added.
 */
#include "archive/trail_sale_index.h"

#include <charconv>
#include <map>
#include <set>
#include <string_view>

#include "util/files.h"

namespace qorvel::archive {

namespace {

constexpr int64_t kKeysPerBucket = 1000;
constexpr const char* kCompleteMark = "tamam";

// "<key>\t<month>/<name>"; false for anything else.
bool parse_line(std::string_view line, int64_t& key, TrailRef& ref) {
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return false;
  auto [end, ec] = std::from_chars(line.data(), line.data() + tab, key);
  if (ec != std::errc() || end != line.data() + tab) return false;
  const std::string_view path = line.substr(tab + 1);
  // The first slash separates month from name. Any further slash stays in the name, where
  // plain_name rejects it.
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) return false;
  ref.month = std::string(path.substr(0, slash));
  ref.name = std::string(path.substr(slash + 1));
  return plain_name(ref.month) && plain_name(ref.name);
}

}  // namespace

bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

TrailSaleIndex::TrailSaleIndex(fs::path root) : root_(std::move(root)) {}

fs::path TrailSaleIndex::bucket_of(int64_t sale_key) const {
  // Key 1234 goes to "1.txt" and key 999 to "0.txt"; negative keys share "-1.txt". Changing the
  // divisor would make lookups miss lines already written.
  const int64_t bucket = sale_key >= 0 ? sale_key / kKeysPerBucket : -1;
  return root_ / (std::to_string(bucket) + ".txt");
}

void TrailSaleIndex::add(const TrailRef& trail, const std::vector<int64_t>& sale_keys) const {
  add_all({{trail, sale_keys}});
}

void TrailSaleIndex::add_all(const std::vector<std::pair<TrailRef, std::vector<int64_t>>>& trails) const {
  // Collecting the text per bucket first means one append per file, however many trails are added.
  std::map<fs::path, std::string> lines;
  for (const auto& [trail, keys] : trails)
    for (int64_t key : std::set<int64_t>(keys.begin(), keys.end()))
      lines[bucket_of(key)] += std::to_string(key) + "\t" + trail.month + "/" + trail.name + "\n";
  // Each addition starts on a line of its own, away from one a crash cut short.
  for (auto& [bucket, text] : lines) util::append_to_file(bucket, "\n" + text, util::Durability::unsynced);
}

std::vector<TrailRef> TrailSaleIndex::trails_of(const std::vector<int64_t>& sale_keys) const {
  const std::set<int64_t> wanted(sale_keys.begin(), sale_keys.end());
  std::set<fs::path> buckets;
  for (int64_t key : wanted) buckets.insert(bucket_of(key));
  std::set<TrailRef> found;
  for (const auto& bucket : buckets) {
    auto text = util::read_file(bucket);
    if (!text) continue;
    std::string_view rest(*text);
    while (!rest.empty()) {
      const size_t nl = rest.find('\n');
      // Without a newline nl is npos and substr takes the rest, so a last line without an ending
      // is still tried. The blank lines that add_all puts between additions fail in parse_line for
      // want of a tab.
      const std::string_view line = rest.substr(0, nl);
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
      int64_t key = 0;
      TrailRef ref;
      // A bucket also holds neighbouring keys, so each line's key is checked again. The set drops
      // trails noted twice or found under several keys.
      if (parse_line(line, key, ref) && wanted.count(key)) found.insert(std::move(ref));
    }
  }
  return {found.begin(), found.end()};
}

bool TrailSaleIndex::complete() const {
  std::error_code ec;
  return fs::is_regular_file(root_ / kCompleteMark, ec);
}

void TrailSaleIndex::mark_complete() const { util::atomic_write(root_ / kCompleteMark, "1\n"); }

}  // namespace qorvel::archive

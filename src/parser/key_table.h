#pragma once
// Exact lookups of the short ASCII keys of product blocks: a key's first and
// last eight bytes and its length tell keys apart, and only keys longer than
// sixteen bytes compare their middle bytes as well.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorvel::parser {

struct KeyWords {
  uint64_t head = 0, tail = 0;  // tail is 0 for keys of up to eight bytes
  size_t len = 0;

  // The key of n >= 1 bytes at p, after which eight more bytes may be read.
  static KeyWords padded(const char* p, size_t n) {
    uint64_t h, t;
    std::memcpy(&h, p, 8);
    std::memcpy(&t, p + std::max<size_t>(n, 8) - 8, 8);
    size_t drop = 8 * (8 - std::min<size_t>(n, 8));
    h &= std::endian::native == std::endian::little ? ~uint64_t{0} >> drop : ~uint64_t{0} << drop;
    return {h, n > 8 ? t : 0, n};
  }
  static KeyWords of(std::string_view key) {
    KeyWords w;
    std::memcpy(&w.head, key.data(), std::min<size_t>(key.size(), 8));
    if (key.size() > 8) std::memcpy(&w.tail, key.data() + key.size() - 8, 8);
    w.len = key.size();
    return w;
  }
  // Lookups use the top bits, which every byte of the key reaches.
  uint64_t hash() const {
    return (head ^ std::rotl(tail * 0xC2B2AE3D27D4EB4Full, 32) ^ len) * 0x9E3779B97F4A7C15ull;
  }
  // Whether two keys, at a and b, are equal; these are the words of a.
  bool same_key(const KeyWords& o, const char* a, const char* b) const {
    return head == o.head && tail == o.tail && len == o.len &&
           (len <= 16 || std::memcmp(a + 8, b + 8, len - 16) == 0);
  }
};

// Distinct keys whose bytes lie in one text, in order of entry.
class KeyTable {
 public:
  struct Entry {
    KeyWords words;
    size_t off;  // of the key's bytes in the text
  };

  void clear() {
    entries_.clear();
    if (index_.size() != kInitialSize)
      index_.assign(kInitialSize, -1);
    else
      std::fill(index_.begin(), index_.end(), -1);
    shift_ = 64 - std::countr_zero(index_.size());
  }
  size_t size() const { return entries_.size(); }
  const Entry& operator[](size_t i) const { return entries_[i]; }

  // Position of the key at key (words w) in a table over text; npos when absent.
  size_t find(const KeyWords& w, const char* key, const char* text) const {
    if (index_.empty()) return std::string_view::npos;
    int32_t f = index_[probe(w, key, text)];
    return f < 0 ? std::string_view::npos : static_cast<size_t>(f);
  }
  // The position of the key at text + off, and whether it was added now.
  std::pair<size_t, bool> insert(const KeyWords& w, size_t off, const char* text) {
    size_t i = probe(w, text + off, text);
    if (index_[i] >= 0) return {static_cast<size_t>(index_[i]), false};
    place(i, w, off);
    return {entries_.size() - 1, true};
  }
  // Adds a key known to be absent.
  void add(const KeyWords& w, size_t off) {
    size_t mask = index_.size() - 1;
    size_t i = static_cast<size_t>(w.hash() >> shift_);
    while (index_[i] >= 0) i = (i + 1) & mask;
    place(i, w, off);
  }
  // Copies the keys' bytes to the end of to, which becomes their text.
  void move_keys(const char* from, std::string& to) {
    for (Entry& e : entries_) {
      size_t off = to.size();
      to.append(from + e.off, e.words.len);
      e.off = off;
    }
  }

 private:
  static constexpr size_t kInitialSize = 1024;  // sparse: a new key rarely meets another

  size_t probe(const KeyWords& w, const char* key, const char* text) const {
    size_t mask = index_.size() - 1;
    for (size_t i = static_cast<size_t>(w.hash() >> shift_);; i = (i + 1) & mask) {
      int32_t f = index_[i];
      if (f < 0) return i;
      const Entry& e = entries_[static_cast<size_t>(f)];
      if (e.words.same_key(w, text + e.off, key)) return i;
    }
  }
  void place(size_t i, const KeyWords& w, size_t off) {
    index_[i] = static_cast<int32_t>(entries_.size());
    Entry& e = entries_.emplace_back();  // member by member: no copy of a whole entry
    e.words = w;
    e.off = off;
    if (entries_.size() * 2 > index_.size()) grow();
  }
  void grow();

  std::vector<Entry> entries_;
  std::vector<int32_t> index_;  // open addressing over entries_, -1 empty
  int shift_ = 64;
};

}  // namespace qorvel::parser

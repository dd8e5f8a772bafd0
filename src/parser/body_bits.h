#pragma once
// Bit maps over a product block body, one bit per byte, built in one pass:
// where keys start, which "=" close a key, and which bytes a value is trimmed
// of. They answer the reader's questions a word at a time instead of a byte
// at a time.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qorvel::parser {

class BodyBits {
 public:
  // Zero bytes the body must be followed by.
  static constexpr size_t kPadding = 64;

  // body: the bytes to map, followed in memory by kPadding zero bytes.
  void build(std::string_view body);

  // The "=" that close a key, in order: a key is a run of [A-Za-z0-9_] right
  // before "=" that starts the body or follows white space, 0x02 or "^B".
  size_t key_count() const { return count_; }
  size_t key_end(size_t i) const { return ends_[i]; }
  // Start of the key closed at end (a key_end()).
  size_t key_start(size_t end) const;

  // First byte in [from, to) that is neither ASCII white space nor 0x02 nor
  // part of "^B"; to when there is none.
  size_t trim_start(size_t from, size_t to) const;
  // One past the last such byte in [from, to); from when there is none.
  size_t trim_end(size_t from, size_t to) const;
  // Whether [from, to) holds 0x02 or the "^" of a "^B".
  bool has_separator(size_t from, size_t to) const;

 private:
  struct Word;
  void add_word(size_t w, const Word& m, std::string_view body);

  std::vector<uint64_t> starts_;      // first byte of each key
  std::vector<uint64_t> trimmable_;   // ASCII white space, 0x02 and both bytes of "^B"
  std::vector<uint64_t> separators_;  // 0x02 and the "^" of "^B"
  std::vector<size_t> ends_;          // key_end() positions, then room to spare
  size_t count_ = 0;
  // State carried from one word to the next.
  uint64_t prev_key_ = 0, prev_space_ = 0, prev_high_ = 0, prev_pair_ = 0, prev_b_start_ = 0;
  uint64_t carry_ = 0;
};

// Mask of the positions below bit (0 to 63) and up to it.
inline uint64_t bits_below(size_t bit) { return (uint64_t{1} << bit) - 1; }
inline uint64_t bits_through(size_t bit) { return ~uint64_t{0} >> (63 - bit); }

inline size_t BodyBits::key_start(size_t end) const {
  size_t w = end / 64;
  uint64_t m = starts_[w] & bits_below(end % 64);
  while (m == 0) m = starts_[--w];  // every key has a start
  return w * 64 + 63 - static_cast<size_t>(std::countl_zero(m));
}

inline size_t BodyBits::trim_start(size_t from, size_t to) const {
  if (from >= to) return to;
  size_t w = from / 64;
  uint64_t m = ~trimmable_[w] & ~bits_below(from % 64);
  while (m == 0) {
    if (++w * 64 >= to) return to;
    m = ~trimmable_[w];
  }
  return std::min(to, w * 64 + static_cast<size_t>(std::countr_zero(m)));
}

inline size_t BodyBits::trim_end(size_t from, size_t to) const {
  if (from >= to) return from;
  size_t w = (to - 1) / 64;
  uint64_t m = ~trimmable_[w] & bits_through((to - 1) % 64);
  while (m == 0) {
    if (w * 64 <= from) return from;
    m = ~trimmable_[--w];
  }
  return std::max(from, w * 64 + 64 - static_cast<size_t>(std::countl_zero(m)));
}

inline bool BodyBits::has_separator(size_t from, size_t to) const {
  if (from >= to) return false;
  size_t w = from / 64, last = (to - 1) / 64;
  uint64_t m = separators_[w] & ~bits_below(from % 64);
  for (; w < last; m = separators_[++w])
    if (m) return true;
  return (m & bits_through((to - 1) % 64)) != 0;
}

}  // namespace qorvel::parser

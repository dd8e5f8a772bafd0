#include "parser/block_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "parser/scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qorvel::parser {

namespace {

// Zero bytes after the body: every word read near its end stays in the buffer.
constexpr size_t kPadding = 64;
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Bytes before a key that count as white space without decoding: ASCII
// white space and 0x02.
struct SpaceTable {
  bool space[256] = {};
  constexpr SpaceTable() {
    for (int c = 0; c < 256; ++c)
      space[c] = c == 0x02 || scan::is_ascii_space(static_cast<unsigned char>(c));
  }
};
constexpr SpaceTable kSpaces;

uint64_t load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Key characters from "a" up have their top bit set by adding 0x20.
bool has_lower_key_char(uint64_t w) { return ((w + 0x20 * kOnes) & kHighs) != 0; }

// Whether the key at p, after which eight more bytes may be read, holds a
// lower-case letter; its head and tail words cover up to sixteen bytes.
bool key_has_lower(const char* p, const KeyWords& w) {
  if (has_lower_key_char(w.head) || has_lower_key_char(w.tail)) return true;
  for (size_t i = 8; i + 8 < w.len; i += 8)
    if (has_lower_key_char(load8(p + i))) return true;
  return false;
}

#if defined(__SSE2__)
__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

__m128i bytes_within(__m128i w, char lo, char hi) {  // both ends below 0x80
  return _mm_and_si128(_mm_cmpgt_epi8(w, _mm_set1_epi8(static_cast<char>(lo - 1))),
                       _mm_cmplt_epi8(w, _mm_set1_epi8(static_cast<char>(hi + 1))));
}

// Bits of the "=" bytes and of the key characters among 16 bytes.
void classify16(const char* p, uint32_t& equals, uint32_t& keys) {
  __m128i w = load16(p);
  __m128i letter = bytes_within(_mm_or_si128(w, _mm_set1_epi8(0x20)), 'a', 'z');
  __m128i key = _mm_or_si128(_mm_or_si128(letter, bytes_within(w, '0', '9')),
                             _mm_cmpeq_epi8(w, _mm_set1_epi8('_')));
  equals = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_set1_epi8('='))));
  keys = static_cast<uint32_t>(_mm_movemask_epi8(key));
}

// Whether n bytes of a padded buffer hold 0x02 or "^".
bool has_separator_byte(const char* p, size_t n) {
  for (size_t i = 0; i < n; i += 16) {
    __m128i w = load16(p + i);
    auto hit = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(w, _mm_set1_epi8(0x02)), _mm_cmpeq_epi8(w, _mm_set1_epi8('^')))));
    if (n - i < 16) hit &= (uint32_t{1} << (n - i)) - 1;
    if (hit) return true;
  }
  return false;
}
#else
void classify16(const char* p, uint32_t& equals, uint32_t& keys) {
  equals = keys = 0;
  for (int i = 0; i < 16; ++i) {
    auto c = static_cast<unsigned char>(p[i]);
    equals |= uint32_t{c == '='} << i;
    keys |= uint32_t{scan::is_key_char(c)} << i;
  }
}

bool has_separator_byte(const char* p, size_t n) {
  return std::memchr(p, 0x02, n) || std::memchr(p, '^', n);
}
#endif

// Start of the run of key characters that ends at end.
size_t key_run_start(const uint64_t* key_bits, size_t end) {
  size_t w = end / 64;
  uint64_t other = ~key_bits[w] & ((uint64_t{1} << (end % 64)) - 1);
  while (other == 0) {
    if (w == 0) return 0;
    other = ~key_bits[--w];
  }
  return w * 64 + 64 - static_cast<size_t>(std::countl_zero(other));
}

// Trims a value as scan::trim_list does; ASCII edges, the usual case, are
// handled here and only an edge byte above 0x7F takes the full trim.
std::string_view trim_value(std::string_view v) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(v[i]); };
  size_t b = 0, e = v.size();
  while (b < e) {
    if (kSpaces.space[at(b)])
      ++b;
    else if (at(b) == '^' && b + 1 < v.size() && at(b + 1) == 'B')
      b += 2;
    else
      break;
  }
  while (e > b) {
    if (kSpaces.space[at(e - 1)])
      --e;
    else if (e - b >= 2 && at(e - 1) == 'B' && at(e - 2) == '^')
      e -= 2;
    else
      break;
  }
  v = v.substr(b, e - b);
  if (v.empty() || (at(0) < 0x80 && at(v.size() - 1) < 0x80)) return v;
  return scan::trim_list(v);
}

}  // namespace

BlockReader::BlockReader(std::vector<std::string_view> wanted) {
  for (std::string_view k : wanted) wanted_.emplace_back(k);
  for (const std::string& k : wanted_) wanted_words_.push_back(KeyWords::of(k));
  wanted_in_layout_.assign(wanted_.size(), std::string_view::npos);
  wanted_slot_.assign(wanted_.size(), std::string_view::npos);
  layout_keys_.clear();
}

bool BlockReader::read(std::string_view body) {
  body = scan::trim_list(body);
  size_ = body.size();
  text_.clear();
  text_.reserve(size_ + kPadding);
  text_.append(body).append(kPadding, '\0');
  slots_.clear();
  slots_.reserve(expected_fields_);  // blocks of one list are alike
  in_layout_ = true;
  repeated_ = false;
  classify();
  bool found = scan_keys() || scan_loose();
  text_.resize(size_);
  if (found) {
    if (!in_layout_ && !repeated_) adopt_layout();
    find_wanted();
    expected_fields_ = std::clamp<size_t>(slots_.size(), 16, 1024);
  }
  return found;
}

// One pass over the body lists every "=" and marks every key character.
void BlockReader::classify() {
  size_t words = (size_ + 63) / 64;
  key_bits_.resize(words);
  if (equals_.size() < size_ + 8) equals_.resize(size_ + 8);
  size_t* out = equals_.data();
  size_t count = 0;
  for (size_t w = 0; w < words; ++w) {
    uint64_t eq = 0, key = 0;
    for (size_t i = 0; i < 4; ++i) {
      uint32_t e, k;
      classify16(text_.data() + w * 64 + i * 16, e, k);
      eq |= uint64_t{e} << (16 * i);
      key |= uint64_t{k} << (16 * i);
    }
    key_bits_[w] = key;
    for (; eq; eq &= eq - 1) out[count++] = w * 64 + static_cast<size_t>(std::countr_zero(eq));
  }
  equals_count_ = count;
}

// A key is a run of [A-Za-z0-9_] closed by "=" that starts the body or follows
// white space (0x02 and "^B" included); its value runs to the next key.
bool BlockReader::scan_keys() {
  const char* base = text_.data();
  size_t slot = 0, value_start = std::string_view::npos;
  for (size_t e = 0; e < equals_count_; ++e) {
    size_t eq = equals_[e];
    size_t s = key_run_start(key_bits_.data(), eq);
    if (s == eq) continue;
    if (s > 0) {
      auto before = static_cast<unsigned char>(base[s - 1]);
      if (before == '^') {
        if (base[s] != 'B' || ++s == eq) continue;  // the "B" of "^B"
      } else if (!kSpaces.space[before] &&
                 (before < 0x80 || scan::space_before_slow(body(), s) == 0)) {
        continue;
      }
    }
    if (value_start != std::string_view::npos) set_value(slot, value_start, s);
    slot = add_key(s, eq);
    value_start = eq + 1;
  }
  if (value_start == std::string_view::npos) return false;
  set_value(slot, value_start, size_);
  return true;
}

// Fallback for bodies without a proper key start: the first KEY= anywhere
// after the last "[" takes the rest of the body as its value.
bool BlockReader::scan_loose() {
  std::string_view b = body();
  size_t last_bracket = b.rfind('[');
  size_t pos = last_bracket == std::string_view::npos ? 0 : last_bracket + 1;
  while (true) {
    size_t eq = b.find('=', pos);
    if (eq == std::string_view::npos) return false;
    size_t s = eq;
    while (s > pos && scan::is_key_char(static_cast<unsigned char>(b[s - 1]))) --s;
    if (s < eq && s > 0 && b[s - 1] == '^' && b[s] == 'B') ++s;  // the "B" of "^B"
    if (s < eq) {
      set_value(add_key(s, eq), eq + 1, size_);
      return true;
    }
    pos = eq + 1;
  }
}

// Enters the key text_[start, end), upper-cased in place; a known key keeps
// its slot, whose value the caller then replaces.
size_t BlockReader::add_key(size_t start, size_t end) {
  char* p = text_.data() + start;
  KeyWords w = KeyWords::padded(p, end - start);
  if (key_has_lower(p, w)) {
    for (size_t i = 0; i < w.len; ++i) p[i] = scan::ascii_upper(p[i]);
    w = KeyWords::padded(p, w.len);
  }
  size_t n = slots_.size();
  if (in_layout_) {
    if (n < layout_keys_.size()) {
      const KeyTable::Entry& e = layout_keys_[n];
      if (w.same_key(e.words, p, layout_text_.data() + e.off)) {
        add_slot(start, w.len);
        return n;
      }
    }
    leave_layout();
  }
  auto [slot, added] = block_keys_.insert(w, start, text_.data());
  if (!added) {
    repeated_ = true;
    return slot;
  }
  add_slot(start, w.len);
  return slot;
}

// Members are written one by one: a whole slot built apart and copied in
// would be read back before its parts are stored.
void BlockReader::add_slot(size_t key_off, size_t key_len) {
  RawFields::Slot& s = slots_.emplace_back();
  s.key_off = key_off;
  s.key_len = key_len;
}

// The keys so far matched the layout; from here on they are looked up.
void BlockReader::leave_layout() {
  in_layout_ = false;
  block_keys_.clear();
  for (size_t i = 0; i < slots_.size(); ++i)
    block_keys_.add(layout_keys_[i].words, slots_[i].key_off);
}

// A block that left the layout without repeating a key sets the next layout.
void BlockReader::adopt_layout() {
  std::swap(layout_keys_, block_keys_);
  layout_text_.clear();
  layout_keys_.move_keys(text_.data(), layout_text_);
  for (size_t i = 0; i < wanted_.size(); ++i)
    wanted_in_layout_[i] =
        layout_keys_.find(wanted_words_[i], wanted_[i].data(), layout_text_.data());
}

void BlockReader::find_wanted() {
  for (size_t i = 0; i < wanted_.size(); ++i) {
    if (in_layout_ || !repeated_) {
      size_t at = wanted_in_layout_[i];
      wanted_slot_[i] = at < slots_.size() ? at : std::string_view::npos;
    } else {
      wanted_slot_[i] = block_keys_.find(wanted_words_[i], wanted_[i].data(), text_.data());
    }
  }
}

// The value text_[start, end) trimmed, with 0x02 and "^B" inside it turned
// into single spaces in place.
void BlockReader::set_value(size_t slot, size_t start, size_t end) {
  std::string_view v = trim_value(std::string_view(text_.data() + start, end - start));
  size_t off = static_cast<size_t>(v.data() - text_.data()), len = v.size();
  if (has_separator_byte(v.data(), v.size())) {
    char* out = text_.data() + off;
    len = 0;
    for (size_t i = 0; i < v.size();) {
      size_t n = scan::separator_at(v, i);
      out[len++] = n ? ' ' : v[i];
      i += n ? n : 1;
    }
  }
  slots_[slot].val_off = off;
  slots_[slot].val_len = len;
}

std::optional<std::string_view> BlockReader::value(size_t wanted) const {
  size_t slot = wanted_slot_[wanted];
  if (slot >= slots_.size()) return std::nullopt;
  return std::string_view(text_.data() + slots_[slot].val_off, slots_[slot].val_len);
}

RawFields BlockReader::take_fields() {
  RawFields out = RawFields::adopt(std::move(text_), std::move(slots_));
  text_.clear();
  slots_.clear();
  size_ = 0;
  return out;
}

}  // namespace qorvel::parser

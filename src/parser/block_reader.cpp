#include "parser/block_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "parser/scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qorvel::parser {

namespace {

constexpr size_t kIndexSize = 256;

// Key characters: bit 1; lower-case letters also bit 2. Bytes that may
// start a separator (0x02, "^B") are marked apart.
struct KeyTable {
  unsigned char bits[256] = {};
  bool separator[256] = {};
  constexpr KeyTable() {
    for (int c = 0; c < 256; ++c) {
      bool key = scan::is_key_char(static_cast<unsigned char>(c));
      bool lower = c >= 'a' && c <= 'z';
      bits[c] = static_cast<unsigned char>((key ? 1 : 0) | (lower ? 2 : 0));
      separator[c] = c == 0x02 || c == '^';
    }
  }
};
constexpr KeyTable kKeys;

uint64_t load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

#if defined(__SSE2__)
__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

uint64_t load_short(const char* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

// Keys are short; their first and last eight bytes and length tell them apart.
// floor, when given, starts the buffer the key lies in: a short key with
// eight bytes up to its end in that buffer is read as one word.
uint64_t hash_key(std::string_view key, const char* floor = nullptr) {
  size_t n = key.size();
  bool wide = n >= 8;
  uint64_t a = 0;
  if (wide)
    a = load8(key.data());
  else if (std::endian::native == std::endian::little && n > 0 && floor &&
           static_cast<size_t>(key.data() - floor) + n >= 8)
    a = load8(key.data() + n - 8) >> (64 - 8 * n);
  else
    a = load_short(key.data(), n);
  uint64_t b = wide ? load8(key.data() + key.size() - 8) : 0;
  uint64_t h = (a ^ (key.size() * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
  h ^= (b + (h >> 29)) * 0x94D049BB133111EBull;
  return h ^ (h >> 32);
}

}  // namespace

bool BlockReader::read(std::string_view body) {
  body = scan::trim_list(body);
  body_ = body;
  upper_.clear();
  upper_.reserve(body.size());  // never grows while reading: the views stay valid
  spaced_.clear();
  spaced_.reserve(body.size());
  fields_.clear();
  if (index_.size() != kIndexSize) index_.assign(kIndexSize, -1);
  else std::fill(index_.begin(), index_.end(), -1);
  if (!scan_keys(body) && !scan_loose(body)) return false;
  finish_values();
  return true;
}

namespace {

// Trims a value as scan::trim_list does; ASCII edges, the usual case, are
// handled here and only an edge byte above 0x7F takes the full trim.
std::string_view trim_value(std::string_view v) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(v[i]); };
  size_t b = 0, e = v.size();
  while (b < e) {
    if (scan::is_ascii_space(at(b)) || at(b) == 0x02) ++b;
    else if (at(b) == '^' && b + 1 < v.size() && at(b + 1) == 'B') b += 2;
    else break;
  }
  while (e > b) {
    if (scan::is_ascii_space(at(e - 1)) || at(e - 1) == 0x02) --e;
    else if (e - b >= 2 && at(e - 1) == 'B' && at(e - 2) == '^') e -= 2;
    else break;
  }
  v = v.substr(b, e - b);
  if (v.empty() || (at(0) < 0x80 && at(v.size() - 1) < 0x80)) return v;
  return scan::trim_list(v);
}

// Marks each byte of w equal to c with its top bit; bits above the lowest
// mark may be false, so only the lowest one is read.
uint64_t bytes_equal(uint64_t w, unsigned char c) {
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  uint64_t x = w ^ (ones * c);
  return (x - ones) & ~x & highs;
}

// Offset of the first 0x02 or "^" in v at or after i, v.size() when none.
// Whole words are read while they end by limit, the end of the body v is in.
size_t next_separator_byte(std::string_view v, size_t i, const char* limit) {
#if defined(__SSE2__)
  while (i < v.size() && limit - (v.data() + i) >= 16) {
    __m128i w = load16(v.data() + i);
    auto hit = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(w, _mm_set1_epi8(0x02)), _mm_cmpeq_epi8(w, _mm_set1_epi8('^')))));
    if (hit) return std::min(v.size(), i + static_cast<size_t>(__builtin_ctz(hit)));
    i += 16;
  }
#endif
  while (i < v.size() && limit - (v.data() + i) >= 8) {
    uint64_t w = load8(v.data() + i);
    uint64_t hit = bytes_equal(w, 0x02) | bytes_equal(w, '^');
    if (hit) return std::min(v.size(), i + static_cast<size_t>(__builtin_ctzll(hit) / 8));
    i += 8;
  }
  while (i < v.size() && !kKeys.separator[static_cast<unsigned char>(v[i])]) ++i;
  return i;
}

#if defined(__SSE2__)
// Bytes of w within [lo, hi]; both ends below 0x80.
__m128i bytes_within(__m128i w, char lo, char hi) {
  return _mm_and_si128(_mm_cmpgt_epi8(w, _mm_set1_epi8(static_cast<char>(lo - 1))),
                       _mm_cmplt_epi8(w, _mm_set1_epi8(static_cast<char>(hi + 1))));
}
#endif

// Offset of the first "=" at or after pos (pos <= s.size()), npos when none.
size_t find_equals(std::string_view s, size_t pos) {
#if defined(__SSE2__)
  const __m128i eq = _mm_set1_epi8('=');
  while (s.size() - pos >= 16) {
    auto hit = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(s.data() + pos), eq)));
    if (hit) return pos + static_cast<size_t>(__builtin_ctz(hit));
    pos += 16;
  }
#endif
  const void* hit = std::memchr(s.data() + pos, '=', s.size() - pos);
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - s.data()) : std::string_view::npos;
}

// Start of the run of key characters that ends at end; lower is set when the
// run holds a lower-case letter.
size_t key_start(std::string_view s, size_t end, bool& lower) {
#if defined(__SSE2__)
  while (end >= 16) {
    __m128i w = load16(s.data() + end - 16);
    __m128i low = bytes_within(w, 'a', 'z');
    __m128i key = _mm_or_si128(_mm_or_si128(bytes_within(w, '0', '9'), bytes_within(w, 'A', 'Z')),
                               _mm_or_si128(low, _mm_cmpeq_epi8(w, _mm_set1_epi8('_'))));
    auto other = ~static_cast<unsigned>(_mm_movemask_epi8(key)) & 0xFFFFu;
    auto low_bits = static_cast<unsigned>(_mm_movemask_epi8(low));
    if (other) {
      int last = 31 - __builtin_clz(other);  // the last byte that is not a key character
      lower = lower || (low_bits >> (last + 1)) != 0;
      return end - 16 + static_cast<size_t>(last) + 1;
    }
    lower = lower || low_bits != 0;
    end -= 16;
  }
#endif
  unsigned char bits = 0, b;
  while (end > 0 && ((b = kKeys.bits[static_cast<unsigned char>(s[end - 1])]) & 1)) {
    bits |= b;
    --end;
  }
  lower = lower || (bits & 2) != 0;
  return end;
}

}  // namespace

void BlockReader::finish_values() {
  const char* limit = body_.data() + body_.size();
  for (Field& f : fields_) {
    std::string_view v = trim_value(f.value);
    size_t i = next_separator_byte(v, 0, limit);
    while (i < v.size() && !scan::separator_at(v, i)) i = next_separator_byte(v, i + 1, limit);
    if (i < v.size()) {
      size_t off = spaced_.size();
      spaced_.append(v.substr(0, i));
      while (i < v.size()) {
        size_t n = scan::separator_at(v, i);
        spaced_.push_back(n ? ' ' : v[i]);
        i += n ? n : 1;
      }
      v = std::string_view(spaced_).substr(off);
    }
    f.value = v;
  }
}

std::optional<std::string_view> BlockReader::find(std::string_view key) const {
  if (fields_.empty()) return std::nullopt;
  int32_t f = index_[probe(hash_key(key), key)];
  if (f < 0) return std::nullopt;
  return fields_[static_cast<size_t>(f)].value;
}

// A key is a run of [A-Za-z0-9_] closed by "=" that starts the body or follows
// white space (0x02 and "^B" included); its value runs to the next key.
bool BlockReader::scan_keys(std::string_view body) {
  const char* base = body.data();
  size_t pos = 0;
  std::string_view key;
  bool key_lower = false;
  size_t value_start = std::string_view::npos;
  while (pos < body.size()) {
    size_t eq = find_equals(body, pos);
    if (eq == std::string_view::npos) break;
    pos = eq + 1;
    bool lower = false;
    size_t s = key_start(body, eq, lower);
    if (s < eq && s > 0 && base[s - 1] == '^' && base[s] == 'B') ++s;  // the "B" of "^B"
    if (s == eq || (s > 0 && scan::separator_before(body, s) == 0 &&
                    scan::space_before(body, s) == 0))
      continue;
    if (value_start != std::string_view::npos)
      add(key, key_lower, body.substr(value_start, s - value_start));
    key = body.substr(s, eq - s);
    key_lower = lower;
    value_start = eq + 1;
  }
  if (value_start == std::string_view::npos) return false;
  add(key, key_lower, body.substr(value_start));
  return true;
}

// Fallback for bodies without a proper key start: the first KEY= anywhere
// after the last "[" takes the rest of the body as its value.
bool BlockReader::scan_loose(std::string_view body) {
  size_t last_bracket = body.rfind('[');
  size_t pos = last_bracket == std::string_view::npos ? 0 : last_bracket + 1;
  while (true) {
    size_t eq = body.find('=', pos);
    if (eq == std::string_view::npos) return false;
    size_t s = eq;
    bool lower = false;
    while (s > pos && scan::is_key_char(static_cast<unsigned char>(body[s - 1]))) {
      lower = lower || (body[s - 1] >= 'a' && body[s - 1] <= 'z');
      --s;
    }
    if (s < eq && s > 0 && body[s - 1] == '^' && body[s] == 'B') ++s;  // the "B" of "^B"
    if (s < eq) {
      add(body.substr(s, eq - s), lower, body.substr(eq + 1));
      return true;
    }
    pos = eq + 1;
  }
}

size_t BlockReader::probe(uint64_t hash, std::string_view key) const {
  size_t mask = index_.size() - 1;
  for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
    int32_t f = index_[i];
    if (f < 0) return i;
    const Field& fd = fields_[static_cast<size_t>(f)];
    if (fd.hash == hash && fd.key == key) return i;
  }
}

void BlockReader::grow_index() {
  index_.assign(index_.size() * 2, -1);
  size_t mask = index_.size() - 1;
  for (size_t f = 0; f < fields_.size(); ++f) {
    size_t i = static_cast<size_t>(fields_[f].hash) & mask;
    while (index_[i] >= 0) i = (i + 1) & mask;
    index_[i] = static_cast<int32_t>(f);
  }
}

void BlockReader::add(std::string_view key, bool has_lower, std::string_view value) {
  if (has_lower) {
    size_t off = upper_.size();
    for (char c : key) upper_.push_back(scan::ascii_upper(c));
    key = std::string_view(upper_).substr(off, key.size());
  }
  uint64_t h = hash_key(key, has_lower ? upper_.data() : body_.data());
  size_t slot = probe(h, key);
  if (index_[slot] >= 0) {
    fields_[static_cast<size_t>(index_[slot])].value = value;  // later value, first place
    return;
  }
  index_[slot] = static_cast<int32_t>(fields_.size());
  fields_.push_back({key, value, h});
  if (fields_.size() * 2 > index_.size()) grow_index();
}

// Most keys and values lie in the body: one copy of it serves them all, and
// only upper-cased keys and spaced values are copied on their own.
RawFields BlockReader::fields() const {
  RawFields out;
  out.reserve(body_.size() + upper_.size() + spaced_.size(), fields_.size());
  size_t base = out.append_text(body_);
  auto place = [&](std::string_view s) {
    auto in_body = std::less_equal<const char*>()(body_.data(), s.data()) &&
                   std::less_equal<const char*>()(s.data() + s.size(), body_.data() + body_.size());
    return in_body ? base + static_cast<size_t>(s.data() - body_.data()) : out.append_text(s);
  };
  for (const Field& f : fields_) {
    size_t k = place(f.key);
    out.append_at(k, f.key.size(), place(f.value), f.value.size());
  }
  return out;
}

}  // namespace qorvel::parser

#include "parser/body_bits.h"

#include <algorithm>
#include <bit>

#include "parser/scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qorvel::parser {

// The byte classes of 64 bytes, one bit per byte.
struct BodyBits::Word {
  uint64_t equals = 0, key = 0, space = 0, ctrl_b = 0, pair = 0, high = 0;
};

namespace {

using Word16 = uint32_t;  // classes of 16 bytes

#if defined(__SSE2__)
__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

__m128i within(__m128i w, char lo, char hi) {  // both ends below 0x80
  return _mm_and_si128(_mm_cmpgt_epi8(w, _mm_set1_epi8(static_cast<char>(lo - 1))),
                       _mm_cmplt_epi8(w, _mm_set1_epi8(static_cast<char>(hi + 1))));
}

Word16 mask(__m128i m) { return static_cast<Word16>(_mm_movemask_epi8(m)); }

// Classes of the 16 bytes at p; the byte after them is read too.
void classify16(const char* p, Word16 (&out)[6]) {
  __m128i w = load16(p), next = load16(p + 1);
  __m128i key = _mm_or_si128(
      _mm_or_si128(within(_mm_or_si128(w, _mm_set1_epi8(0x20)), 'a', 'z'), within(w, '0', '9')),
      _mm_cmpeq_epi8(w, _mm_set1_epi8('_')));
  __m128i ctrl_b = _mm_cmpeq_epi8(w, _mm_set1_epi8(0x02));
  __m128i space = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, _mm_set1_epi8(' ')), ctrl_b),
                               within(w, 0x09, 0x0D));
  __m128i pair = _mm_and_si128(_mm_cmpeq_epi8(w, _mm_set1_epi8('^')),
                               _mm_cmpeq_epi8(next, _mm_set1_epi8('B')));
  out[0] = mask(_mm_cmpeq_epi8(w, _mm_set1_epi8('=')));
  out[1] = mask(key);
  out[2] = mask(space);
  out[3] = mask(ctrl_b);
  out[4] = mask(pair);
  out[5] = mask(w);
}
#else
void classify16(const char* p, Word16 (&out)[6]) {
  for (Word16& o : out) o = 0;
  for (int i = 0; i < 16; ++i) {
    auto c = static_cast<unsigned char>(p[i]);
    Word16 bit = Word16{1} << i;
    if (c == '=') out[0] |= bit;
    if (scan::is_key_char(c)) out[1] |= bit;
    if (c == 0x02 || scan::is_ascii_space(c)) out[2] |= bit;
    if (c == 0x02) out[3] |= bit;
    if (c == '^' && p[i + 1] == 'B') out[4] |= bit;
    if (c >= 0x80) out[5] |= bit;
  }
}
#endif

}  // namespace

void BodyBits::build(std::string_view body) {
  size_t words = (body.size() + 63) / 64;
  starts_.resize(words);
  trimmable_.resize(words);
  separators_.resize(words);
  count_ = 0;
  prev_key_ = prev_space_ = prev_high_ = prev_pair_ = prev_b_start_ = carry_ = 0;
  for (size_t w = 0; w < words; ++w) {
    Word m;
    for (int i = 0; i < 4; ++i) {
      Word16 part[6];
      classify16(body.data() + w * 64 + i * 16, part);
      int shift = 16 * i;
      m.equals |= uint64_t{part[0]} << shift;
      m.key |= uint64_t{part[1]} << shift;
      m.space |= uint64_t{part[2]} << shift;
      m.ctrl_b |= uint64_t{part[3]} << shift;
      m.pair |= uint64_t{part[4]} << shift;
      m.high |= uint64_t{part[5]} << shift;
    }
    add_word(w, m, body);
  }
}

// Key starts are run starts of key characters after white space (or the
// body start), and the byte after the "B" of a "^B". Adding the starts to the
// key bits clears each run that has one and sets the byte after it: where that
// byte is "=", the run is a key.
void BodyBits::add_word(size_t w, const Word& m, std::string_view body) {
  uint64_t pair_b = (m.pair << 1) | (prev_pair_ >> 63);
  trimmable_[w] = m.space | m.pair | pair_b;
  separators_[w] = m.ctrl_b | m.pair;
  uint64_t run = m.key & ~((m.key << 1) | (prev_key_ >> 63));
  uint64_t after_space = (m.space << 1) | (prev_space_ >> 63) | (w == 0 ? 1 : 0);
  uint64_t b_start = run & pair_b;
  uint64_t start = (run & after_space) | (((b_start << 1) | (prev_b_start_ >> 63)) & m.key);
  // After a byte above 0x7F: a key only when a Unicode space ends there.
  for (uint64_t u = run & ((m.high << 1) | (prev_high_ >> 63)); u; u &= u - 1) {
    size_t pos = w * 64 + static_cast<size_t>(std::countr_zero(u));
    if (scan::space_before_slow(body, pos)) start |= u & -u;
  }
  starts_[w] = start;
  uint64_t sum = m.key + start;
  uint64_t carry = sum < start ? 1 : 0;
  uint64_t closed = sum + carry_;
  carry_ = carry | (closed < sum ? 1 : 0);
  if (ends_.size() < count_ + 64) ends_.resize(2 * count_ + 64);  // room for this word's
  for (uint64_t e = m.equals & closed; e; e &= e - 1)
    ends_[count_++] = w * 64 + static_cast<size_t>(std::countr_zero(e));
  prev_key_ = m.key;
  prev_space_ = m.space;
  prev_high_ = m.high;
  prev_pair_ = m.pair;
  prev_b_start_ = b_start;
}

}  // namespace qorvel::parser

// Reading a block that repeats the key layout of the block before it, as the
// blocks of one list do. Each expected key is checked where the previous value
// ends, and a value is scanned only for the bytes after which a key may start.
// Anything else the block holds sends it to the general reading.
#include <algorithm>
#include <bit>

#include "parser/block_reader.h"
#include "parser/scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qorvel::parser {

namespace {

bool is_boundary(char ch) {
  auto c = static_cast<unsigned char>(ch);
  return c < 0x21 || c == '^' || c >= 0x80;
}

// Bytes after which a key may start: ASCII white space, 0x02, "^" (of "^B")
// and bytes above 0x7F (of Unicode white space). Other control bytes are
// found too and passed over.
#if defined(__SSE2__)
size_t next_boundary(const char* t, size_t from) {
  const __m128i space = _mm_set1_epi8(0x21), caret = _mm_set1_epi8('^');
  for (;; from += 16) {
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + from));
    // Signed compare: bytes above 0x7F count as below 0x21.
    __m128i hit = _mm_or_si128(_mm_cmplt_epi8(w, space), _mm_cmpeq_epi8(w, caret));
    if (int m = _mm_movemask_epi8(hit))
      return from + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(m)));
  }
}
#else
size_t next_boundary(const char* t, size_t from) {
  while (!is_boundary(t[from])) ++from;
  return from;
}
#endif

struct SpaceTable {  // ASCII white space and 0x02
  bool space[256] = {};
  constexpr SpaceTable() {
    for (int c = 0; c < 256; ++c)
      space[c] = c == 0x02 || scan::is_ascii_space(static_cast<unsigned char>(c));
  }
};
constexpr SpaceTable kSpaces;

// A body read against a key layout; its text is followed by zero padding.
struct LayoutScan {
  const char* text;
  size_t size;
  const KeyTable& keys;
  const char* key_text;  // the layout keys' bytes

  // Whether layout key i stands at pos, closed by "=".
  bool layout_key_at(size_t i, size_t pos) const {
    const KeyTable::Entry& e = keys[i];
    size_t len = e.words.len;
    if (pos + len >= size || text[pos + len] != '=') return false;
    return KeyWords::padded(text + pos, len).same_key(e.words, text + pos, key_text + e.off);
  }

  // Whether some key starts at pos: key characters up to "=".
  bool any_key_at(size_t pos) const {
    size_t e = pos;
    while (scan::is_key_char(static_cast<unsigned char>(text[e]))) ++e;
    return e > pos && text[e] == '=';
  }

  // Where a key may start after the boundary byte at q, past any white space
  // that follows; npos when none can. sep is set at the first 0x02 or "^B".
  size_t key_start_after(size_t q, size_t& sep) const {
    auto c = static_cast<unsigned char>(text[q]);
    if (c == '^') {
      if (text[q + 1] != 'B') return std::string_view::npos;
      sep = std::min(sep, q);
      return q + 2;  // a key after "^B" may begin with "B": it is not the separator's
    }
    if (c >= 0x80) {
      size_t n = scan::space_at_slow(std::string_view(text, size), q);
      return n ? q + n : std::string_view::npos;
    }
    if (!kSpaces.space[c]) return std::string_view::npos;  // another control byte
    do {
      if (c == 0x02) sep = std::min(sep, q);
      c = static_cast<unsigned char>(text[++q]);
    } while (kSpaces.space[c]);
    return q;
  }

  // The field whose value starts at value: where the next key layout key i
  // + 1 starts (size when none) and where the white space before it starts.
  // False when another key turns up.
  bool find_next(size_t i, size_t value, size_t& next, size_t& end, size_t& sep) const {
    next = end = size;
    for (size_t q = next_boundary(text, value); q < size;) {
      size_t key = key_start_after(q, sep);
      if (key == std::string_view::npos) {
        q = next_boundary(text, q + 1);
        continue;
      }
      if (i + 1 < keys.size() && layout_key_at(i + 1, key)) {
        next = key;
        end = q;
        return true;
      }
      if (any_key_at(key)) return false;
      q = next_boundary(text, key);  // no key starts between q and key
    }
    return true;
  }
};

}  // namespace

// True when the block read as the layout foresaw: its keys are the layout's
// first ones in order. False sends the block to the general reading.
bool BlockReader::read_in_layout() {
  LayoutScan scan{text_.data(), size_, layout_keys_, layout_text_.data()};
  size_t keys = layout_keys_.size();
  if (keys == 0 || !scan.layout_key_at(0, 0)) return false;
  slots_.resize(keys);
  for (size_t i = 0, start = 0;; ++i) {
    size_t len = layout_keys_[i].words.len, value = start + len + 1;
    size_t next, end, sep = std::string_view::npos;
    add_slot(start, len);
    if (!scan.find_next(i, value, next, end, sep)) return false;
    set_layout_value(i, value, end, next, sep);
    if (next == size_) return true;
    start = next;
  }
}

// The value text_[start, next) trimmed; 0x02 and "^B" in it, the first at
// sep or later, turned into single spaces in place. The bytes from end on are
// the white space before the next key. Plain edges, the usual case, need no
// trimming: a byte that is not a boundary is never trimmed, nor is a "B"
// unless a "^" stands before it.
void BlockReader::set_layout_value(size_t slot, size_t start, size_t end, size_t next, size_t sep) {
  size_t off = start, len = end - start;
  if (len > 0 &&
      (is_boundary(text_[start]) || is_boundary(text_[end - 1]) || text_[end - 1] == 'B')) {
    std::string_view v = scan::trim_value(std::string_view(text_.data() + start, next - start));
    off = static_cast<size_t>(v.data() - text_.data());
    len = v.size();
  }
  if (sep < off + len) len = space_separators(off, len);
  slots_[slot].val_off = off;
  slots_[slot].val_len = len;
}

}  // namespace qorvel::parser

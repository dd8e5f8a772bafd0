#include "parser/block_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "parser/scan.h"

namespace qorvel::parser {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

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

}  // namespace

BlockReader::BlockReader(std::vector<std::string_view> wanted) {
  for (std::string_view k : wanted) wanted_.emplace_back(k);
  for (const std::string& k : wanted_) wanted_words_.push_back(KeyWords::of(k));
  wanted_in_layout_.assign(wanted_.size(), std::string_view::npos);
  wanted_slot_.assign(wanted_.size(), std::string_view::npos);
  layout_keys_.clear();
}

bool BlockReader::read(std::string_view body) {
  body = scan::trim_value(body);
  size_ = body.size();
  text_.clear();
  text_.reserve(size_ + BodyBits::kPadding);
  text_.append(body).append(BodyBits::kPadding, '\0');
  slots_.clear();
  fields_ = 0;
  in_layout_ = true;
  repeated_ = false;
  bool found = read_in_layout();
  if (!found) {
    std::memcpy(text_.data(), body.data(), size_);  // undo what the layout reading changed
    found = read_any();
  }
  text_.resize(size_);
  slots_.resize(fields_);
  if (found) {
    if (!in_layout_ && !repeated_) adopt_layout();
    find_wanted();
  }
  return found;
}

// The general reading, for a block of any shape.
bool BlockReader::read_any() {
  bits_.build(body());
  slots_.resize(std::max<size_t>(bits_.key_count(), 1));  // one per key, or one loose field
  fields_ = 0;
  in_layout_ = true;
  return scan_keys() || scan_loose();
}

// Each key's value runs to the next key.
bool BlockReader::scan_keys() {
  size_t count = bits_.key_count();
  if (count == 0) return false;
  size_t slot = add_key(bits_.key_start(bits_.key_end(0)), bits_.key_end(0));
  for (size_t i = 1; i < count; ++i) {
    size_t end = bits_.key_end(i), start = bits_.key_start(end);
    set_value(slot, bits_.key_end(i - 1) + 1, start);
    slot = add_key(start, end);
  }
  set_value(slot, bits_.key_end(count - 1) + 1, size_);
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
  size_t n = fields_;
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

// The keys so far matched the layout; from here on they are looked up.
void BlockReader::leave_layout() {
  in_layout_ = false;
  block_keys_.clear();
  for (size_t i = 0; i < fields_; ++i) block_keys_.add(layout_keys_[i].words, slots_[i].key_off);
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
// into single spaces in place. An edge byte above 0x7F may be Unicode white
// space: only then is the value trimmed byte by byte.
void BlockReader::set_value(size_t slot, size_t start, size_t end) {
  size_t b = bits_.trim_start(start, end), e = bits_.trim_end(b, end);
  auto at = [&](size_t i) { return static_cast<unsigned char>(text_[i]); };
  if (b < e && (at(b) >= 0x80 || at(e - 1) >= 0x80)) {
    std::string_view v = scan::trim_list(std::string_view(text_.data() + b, e - b));
    b = static_cast<size_t>(v.data() - text_.data());
    e = b + v.size();
  }
  size_t len = e - b;
  if (bits_.has_separator(b, e)) len = space_separators(b, len);
  slots_[slot].val_off = b;
  slots_[slot].val_len = len;
}

// Turns 0x02 and "^B" in text_[off, off + len) into single spaces in place;
// the new length.
size_t BlockReader::space_separators(size_t off, size_t len) {
  std::string_view v(text_.data() + off, len);
  char* out = text_.data() + off;
  size_t n = 0;
  for (size_t i = 0; i < v.size();) {
    size_t sep = scan::separator_at(v, i);
    out[n++] = sep ? ' ' : v[i];
    i += sep ? sep : 1;
  }
  return n;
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
  fields_ = size_ = 0;
  return out;
}

}  // namespace qorvel::parser

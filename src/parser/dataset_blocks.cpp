// Separator detection, the numbering check and block removal: these work on
// the stored bytes as they stand and never re-serialise a list.
#include <cstring>

#include "parser/dataset.h"
#include "parser/scan.h"

namespace qorvel::parser {

namespace {

// With the "=" included, the digits start right after a match and a longer key such as BLKODU2=
// does not match.
constexpr std::string_view kBlkodu = "BLKODU=";

// The digits of a block's BLKODU field: the first "BLKODU=<digits>" that
// starts a line, else the first one anywhere. Empty view when there is none.
std::string_view find_blkodu(std::string_view block, size_t* at = nullptr) {
  std::string_view first;
  size_t first_at = 0;
  for (size_t p = block.find(kBlkodu); p != std::string_view::npos;
       p = block.find(kBlkodu, p + 1)) {
    size_t d = p + kBlkodu.size(), e = d;
    while (e < block.size() && scan::is_digit(static_cast<unsigned char>(block[e]))) ++e;
    // A BLKODU= without digits is passed over, so a later one in the block can still count.
    if (e == d) continue;
    // In "X=BLKODU=7", a line break and "BLKODU=3", the 7 is only remembered and the 3 is
    // returned.
    if (p > 0 && block[p - 1] == '\n') {
      if (at) *at = d;
      return block.substr(d, e - d);
    }
    if (first.empty()) {
      first = block.substr(d, e - d);
      first_at = d;
    }
  }
  // The offset is 0 when nothing was found, so callers test the returned view for emptiness first.
  if (at) *at = first_at;
  return first;
}

// The last digit always stays: "007" becomes "7" and "000" becomes "0". Comparing the results as
// text works for numbers of any length.
std::string_view strip_zeros(std::string_view digits) {
  size_t i = 0;
  while (i + 1 < digits.size() && digits[i] == '0') ++i;
  return digits.substr(i);
}

// Holds views into the text that was split, which must outlive the block.
struct Block {
  scan::Marker marker;
  std::string_view text;  // from the marker to the next marker or the end
};

// The blocks follow each other without gaps up to the end of the text; whatever stands before the
// first marker belongs to none of them.
std::vector<Block> split_blocks(std::string_view text) {
  std::vector<Block> blocks;
  scan::Marker m = scan::find_marker(text, 0);
  while (m.pos != std::string_view::npos) {
    scan::Marker next = scan::find_marker(text, m.end);
    size_t stop = next.pos == std::string_view::npos ? text.size() : next.pos;
    blocks.push_back({m, text.substr(m.pos, stop - m.pos)});
    m = next;
  }
  return blocks;
}

// Writes the block with its marker and its BLKODU digits replaced and the rest copied: as number
// 2, a block [RecNo5] with BLKODU=5 becomes [RecNo2] with BLKODU=2.
void append_renumbered(std::string& out, const Block& b, int number) {
  size_t at = 0;
  std::string_view digits = find_blkodu(b.text, &at);
  if (digits.empty()) {
    out.append(b.text);  // never a new number without the matching BLKODU
    return;
  }
  std::string n = std::to_string(number);
  // Marker positions count from the start of the split text but at counts from the start of the
  // block, so only the marker's length can be used with at.
  size_t marker_len = b.marker.end - b.marker.pos;
  out.append("[RecNo").append(n).append("]");
  out.append(b.text.substr(marker_len, at - marker_len));
  out.append(n);
  out.append(b.text.substr(at + digits.size()));
}

}  // namespace

std::string detect_dataset_separator(std::string_view text) {
  // A single 0x02 anywhere settles the form before any line is looked at.
  if (std::memchr(text.data(), '\x02', text.size())) return std::string(CTRL_B);
  size_t line = 0;
  while (line < text.size()) {
    size_t end = text.find_first_of("\r\n", line);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(line, end - line);
    size_t eq = l.find('=');
    // Without "=" in the line, c starts as npos and the loop is skipped.
    for (size_t c = eq == std::string_view::npos ? eq : l.find(CARET_B, eq + 1);
         c != std::string_view::npos; c = l.find(CARET_B, c + 2)) {
      size_t k = c + 2;
      while (k < l.size() && scan::is_key_char(static_cast<unsigned char>(l[k]))) ++k;
      // "^B" counts as a separator only when a key and "=" follow it: "A=1^BC=2" qualifies, while
      // the "^B" in "A=ELMA^BKIRMIZI" is part of a name.
      if (k > c + 2 && k < l.size() && l[k] == '=') return std::string(CARET_B);
    }
    line = end + 1;
  }
  if (text.find('\n') != std::string_view::npos) return std::string(CRLF);
  return std::string(CTRL_B);
}

std::pair<bool, std::string> verify_dataset_recno_blkodu(std::string_view text) {
  std::vector<Block> blocks = split_blocks(text);
  if (blocks.empty()) return {false, "DATASET içinde RecNo yok."};
  for (const Block& b : blocks) {
    std::string rec(strip_zeros(b.marker.digits));
    std::string_view digits = find_blkodu(b.text);
    if (digits.empty()) return {false, "RecNo" + rec + " bloğunda BLKODU= yok."};
    // Both sides are compared without leading zeros, so RecNo7 agrees with BLKODU=007.
    if (strip_zeros(digits) != rec)
      return {false, "RecNo" + rec + " ile BLKODU=" + std::string(digits) +
                         " uyuşmuyor (Wolvox hızlı satış kaydı siler)."};
  }
  return {true, "OK"};
}

std::string remove_recnos_from_dataset(std::optional<std::string_view> stored,
                                       const std::set<int64_t>& rec_nos, bool renumber) {
  if (!stored || scan::is_blank(*stored)) return std::string(EMPTY_PRODUCT_LIST);
  std::string_view text = *stored, prefix, inner = text, suffix;
  size_t open = text.find(PRODUCT_LIST_OPEN);
  size_t close = text.find(PRODUCT_LIST_CLOSE);
  // Without a complete envelope, inner stays the whole text and prefix and suffix stay empty; the
  // result is given an envelope all the same.
  if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
    prefix = text.substr(0, open);
    inner = text.substr(open + PRODUCT_LIST_OPEN.size(), close - open - PRODUCT_LIST_OPEN.size());
    suffix = text.substr(close + PRODUCT_LIST_CLOSE.size());
  }
  auto emptied = [&] {
    return std::string(prefix).append(EMPTY_PRODUCT_LIST).append(suffix);
  };
  std::vector<Block> blocks = split_blocks(inner);
  // Text without markers has no block to pick out: it is returned as it is when no number was
  // asked for, and otherwise the list is emptied.
  if (blocks.empty()) return rec_nos.empty() ? std::string(text) : emptied();

  std::string out;
  out.reserve(text.size() + PRODUCT_LIST_OPEN.size() + PRODUCT_LIST_CLOSE.size());
  out.append(prefix).append(PRODUCT_LIST_OPEN).append(inner.substr(0, blocks.front().marker.pos));
  int kept = 0;
  for (const Block& b : blocks) {
    // Only a listed number removes a block; a marker beyond 64 bits matches none.
    if (std::optional<int64_t> n = b.marker.value(); n && rec_nos.count(*n)) continue;
    // Counts each kept block, even one that append_renumbered copies unchanged for lack of a
    // BLKODU. Keeping blocks 1, 3 and 4 numbers them 1, 2 and 3.
    ++kept;
    if (renumber) append_renumbered(out, b, kept);
    else out.append(b.text);
  }
  if (kept == 0) return emptied();
  out.append(PRODUCT_LIST_CLOSE).append(suffix);
  return out;
}

}  // namespace qorvel::parser

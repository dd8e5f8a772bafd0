// Numbering check and block removal on any bytes. The first two bytes pick
// the blocks to remove and the renumber flag. Removal must keep every byte
// outside the removed blocks: the result's blocks are input blocks in input
// order, changed at most in their marker number and BLKODU digits.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "parser/dataset.h"

namespace {

using namespace qorvel::parser;

struct Split {
  std::string leading;
  std::vector<std::string> blocks;  // marker dropped, BLKODU digits dropped
  std::vector<std::string> exact;   // as written
};

size_t marker_end(std::string_view s, size_t i) {
  static constexpr std::string_view word = "recno";
  if (s[i] != '[' || i + 7 >= s.size()) return 0;
  for (size_t k = 0; k < word.size(); ++k)
    if (char(s[i + 1 + k] | 0x20) != word[k]) return 0;
  size_t e = i + 6;
  while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e;
  return e > i + 6 && e < s.size() && s[e] == ']' ? e + 1 : 0;
}

Split split(std::string_view s) {
  Split out;
  std::string* cur = &out.leading;
  std::string* exact = nullptr;
  for (size_t i = 0; i < s.size();) {
    if (size_t e = marker_end(s, i)) {
      out.blocks.emplace_back();
      out.exact.emplace_back(s.substr(i, e - i));
      cur = &out.blocks.back();
      exact = &out.exact.back();
      i = e;
      continue;
    }
    if (exact && s.substr(i, 7) == "BLKODU=") {
      size_t e = i + 7;
      while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e;
      *cur += "BLKODU=";
      exact->append(s.substr(i, e - i));
      i = e;
      continue;
    }
    *cur += s[i];
    if (exact) *exact += s[i];
    ++i;
  }
  return out;
}

// Output blocks are input blocks, in order, with some of them left out.
void check_cut(std::string_view in, std::string_view out, bool renumber) {
  Split a = split(in), b = split(out);
  FUZZ_CHECK(a.leading == b.leading);
  size_t j = 0;
  for (size_t i = 0; i < a.blocks.size() && j < b.blocks.size(); ++i)
    if (a.blocks[i] == b.blocks[j] && (renumber || a.exact[i] == b.exact[j])) ++j;
  FUZZ_CHECK(j == b.blocks.size());
  FUZZ_CHECK(!b.blocks.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::set<int64_t> remove;
  for (int b = 0; b < 7; ++b)
    if (data[0] & (1 << b)) remove.insert(b + 1);
  bool renumber = (data[1] & 1) != 0;
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  auto check = verify_dataset_recno_blkodu(text);
  FUZZ_CHECK(check.first == (check.second == "OK"));
  const std::string out = remove_recnos_from_dataset(text, remove, renumber);
  std::string_view o(out);

  size_t open = text.find(PRODUCT_LIST_OPEN), close = text.find(PRODUCT_LIST_CLOSE);
  bool enveloped = open != std::string_view::npos && close != std::string_view::npos && close > open;
  std::string_view prefix, suffix, inner = text;
  if (enveloped) {
    prefix = text.substr(0, open);
    suffix = text.substr(close + PRODUCT_LIST_CLOSE.size());
    inner = text.substr(open + PRODUCT_LIST_OPEN.size(), close - open - PRODUCT_LIST_OPEN.size());
  }
  if (o == text) return 0;
  std::string emptied = std::string(prefix) + std::string(EMPTY_PRODUCT_LIST) + std::string(suffix);
  if (o == emptied) return 0;
  // Prefix, suffix and the envelope are kept; in between lie whole input blocks.
  FUZZ_CHECK(o.starts_with(prefix) && o.ends_with(suffix));
  std::string_view mid = o.substr(prefix.size(), o.size() - prefix.size() - suffix.size());
  FUZZ_CHECK(mid.starts_with(PRODUCT_LIST_OPEN) && mid.ends_with(PRODUCT_LIST_CLOSE));
  mid = mid.substr(PRODUCT_LIST_OPEN.size(),
                   mid.size() - PRODUCT_LIST_OPEN.size() - PRODUCT_LIST_CLOSE.size());
  check_cut(inner, mid, renumber);

  // A valid list whose numbering lies inside the envelope stays valid.
  if (enveloped && renumber && check.first && split(prefix).blocks.empty() &&
      split(text.substr(close)).blocks.empty() &&
      text.substr(close).find("BLKODU=") == std::string_view::npos)
    FUZZ_CHECK(verify_dataset_recno_blkodu(out).first);
  return 0;
}

/*
 * Finds tag pairs in one left-to-right pass over the openings, after indexing the closing tags by
 * folded name. Each opening then finds its partner by binary search instead of rescanning the
 * text. Both passes read names through tag_name, each with its own BracketFinder.
 */
#include "parser/blob_tags.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "util/text.h"

namespace qorvel::parser {

namespace {

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string fold(std::string_view name) {
  if (!is_ascii(name)) return util::casefold(name);
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Next "]" at or after pos, remembered so that many openings stay linear.
class BracketFinder {
 public:
  explicit BracketFinder(std::string_view text) : text_(text) {}
  size_t at_or_after(size_t pos) {
    // The remembered bracket is valid only while pos does not go backwards, as in both scans here.
    // Once npos is found it stays, since no later position can have a bracket either.
    if (next_ == std::string_view::npos || (next_ != kUnknown && next_ >= pos)) return next_;
    next_ = text_.find(']', pos);
    return next_;
  }

 private:
  static constexpr size_t kUnknown = std::string_view::npos - 1;
  std::string_view text_;
  size_t next_ = kUnknown;
};

// Name of a tag whose text starts at name_begin, closed by "]>"; empty when none.
std::string_view tag_name(std::string_view text, size_t name_begin, BracketFinder& brackets) {
  size_t e = brackets.at_or_after(name_begin);
  // Only the first "]" counts: "<[A]b]>" has no name, because "b" follows it.
  if (e == std::string_view::npos || e == name_begin || e + 1 >= text.size() || text[e + 1] != '>')
    return {};
  return text.substr(name_begin, e - name_begin);
}

// Folded name -> (position, end) of its closing tags, in text order.
using Closings = std::unordered_map<std::string, std::vector<std::pair<size_t, size_t>>>;

Closings find_closings(std::string_view text) {
  Closings out;
  BracketFinder brackets(text);
  for (size_t q = text.find("</["); q != std::string_view::npos; q = text.find("</[", q + 1)) {
    std::string_view name = tag_name(text, q + 3, brackets);
    if (!name.empty()) out[fold(name)].emplace_back(q, q + 3 + name.size() + 2);
  }
  return out;
}

}  // namespace

// The names returned are views into text, which must outlive them.
std::vector<BlobTag> scan_blob_tags(std::string_view text) {
  std::vector<BlobTag> tags;
  Closings closings = find_closings(text);
  BracketFinder brackets(text);
  size_t p = text.find("<[");
  while (p != std::string_view::npos) {
    std::string_view name = tag_name(text, p + 2, brackets);
    if (!name.empty()) {
      size_t body = p + 2 + name.size() + 2;
      auto it = closings.find(fold(name));
      if (it != closings.end()) {
        // Closings were added in text order, so they are sorted. The zero sorts before any real
        // end, so a closing right at body matches and gives an empty body.
        auto c = std::lower_bound(it->second.begin(), it->second.end(), std::make_pair(body, size_t{0}));
        if (c != it->second.end()) {
          tags.push_back({name, body, c->first});
          // In "<[AD]>x</[ad]>" the body is 6 to 7 and the search resumes at 14, so tags inside a
          // body are not reported.
          p = text.find("<[", c->second);
          continue;
        }
      }
    }
    // An opening without a name or partner is passed over by one character, so tags after it are
    // still found.
    p = text.find("<[", p + 1);
  }
  return tags;
}

std::string tag_key(std::string_view name) {
  if (!is_ascii(name)) return util::to_upper(name);
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

}  // namespace qorvel::parser

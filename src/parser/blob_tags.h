#pragma once
// The tags of a GENEL_BLOB text: <[NAME]>body</[name]>, the closing name
// compared without regard to letter case, the body the shortest text up to
// the first matching closing tag, taken left to right without overlapping.
#include <string>
#include <string_view>
#include <vector>

namespace qorvel::parser {

struct BlobTag {
  std::string_view name;   // as written
  size_t body_begin = 0;   // after the opening tag
  size_t body_end = 0;     // at the closing tag
};

std::vector<BlobTag> scan_blob_tags(std::string_view text);

// Upper-cased tag name (Unicode upper case without language rules).
std::string tag_key(std::string_view name);

}  // namespace qorvel::parser

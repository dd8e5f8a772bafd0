#pragma once
// The XML form of an archived pending record: a root element, one element per
// column, then "__meta__" with the archive's own fields.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "util/clock.h"

namespace qorvel::archive {

struct XmlField {
  std::string name;
  std::string text;
  bool operator==(const XmlField&) const = default;
};

struct XmlRecord {
  std::vector<XmlField> columns;
  std::vector<XmlField> meta;
};

inline constexpr const char* META_TAG = "__meta__";

// Element name for a column: letters, digits, "_", "-" and "." stay, any other
// character becomes "_"; "C_" goes in front when the name would not begin
// with a letter or "_".
std::string safe_tag(std::string_view column);

// The whole document, without a line break after the root's closing tag.
std::string write_record_xml(std::string_view root, const XmlRecord& record);

// Writes the document into the month folder of `root` (created) as
// KEY_YYYYMMDD_HHMMSS.xml, the key padded to 8 digits; a name already taken
// within the same second gets a suffix. Throws RuntimeError.
std::filesystem::path save_record_xml(const std::filesystem::path& root, int64_t key, const util::LocalTime& now,
                                      std::string_view tag, const XmlRecord& record);

// Throws ValueError when the bytes are not well-formed XML or exceed the
// record's nesting and size limits.
XmlRecord parse_record_xml(std::string_view bytes);

}  // namespace qorvel::archive

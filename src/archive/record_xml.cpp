#include "archive/record_xml.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <pugixml.hpp>

#include "archive/record_folders.h"
#include "util/base64.h"
#include "util/errors.h"
#include "util/files.h"

namespace qorvel::archive {

// A text is written as it is when XML 1.0 can carry it, with a carriage return
// as "&#13;" so that no reader turns CR LF into LF. Any other text (control
// characters but tab, LF and CR; U+FFFE, U+FFFF; bytes that are not UTF-8) is
// written as base64 of its exact bytes on an element marked encoding="base64".
// The archive is the only copy of a deleted record: every value comes back
// byte for byte.

namespace {

constexpr std::string_view kEncoding = "encoding";
constexpr std::string_view kBase64 = "base64";

bool xml_can_carry(std::string_view text) {
  int32_t i = 0, n = static_cast<int32_t>(text.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) return false;
    bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
                   c >= 0x10000;
    if (!allowed) return false;
  }
  return true;
}

void append_escaped(std::string& out, std::string_view text) {
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;
      default: out += ch;
    }
  }
}

void append_element(std::string& out, std::string_view indent, const XmlField& f) {
  out += indent;
  out += '<';
  out += f.name;
  if (f.text.empty()) {
    out += " />\n";
    return;
  }
  if (xml_can_carry(f.text)) {
    out += '>';
    append_escaped(out, f.text);
  } else {
    out += ' ';
    out += kEncoding;
    out += "=\"";
    out += kBase64;
    out += "\">";
    out += util::base64_encode(f.text);
  }
  out += "</";
  out += f.name;
  out += ">\n";
}

XmlField read_element(const pugi::xml_node& node) {
  std::string text = node.text().get();
  if (kBase64 == node.attribute(kEncoding.data()).value()) {
    // A damaged encoding keeps its raw text rather than losing the value.
    if (auto decoded = util::base64_decode(text)) text = std::move(*decoded);
  }
  return XmlField{node.name(), std::move(text)};
}

// A record is a root, its columns and the meta fields; anything far deeper or
// far larger is not a record and reads as damaged before it can cost much.
constexpr int kMaxDepth = 16;
constexpr size_t kMaxMarkup = 200000;  // "<" characters: about 100,000 elements

class DepthCheck : public pugi::xml_tree_walker {
 public:
  bool for_each(pugi::xml_node&) override { return depth() < kMaxDepth; }
};

bool within_limits(std::string_view bytes, pugi::xml_document& doc) {
  if (static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '<')) > kMaxMarkup) return false;
  // Keep white-space-only values: a column holding blanks is not empty.
  auto result = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  if (!result) return false;
  DepthCheck check;
  return doc.traverse(check);
}

bool is_name_char(UChar32 c) { return u_isalpha(c) || u_isdigit(c) || c == '_' || c == '-' || c == '.'; }

}  // namespace

std::string safe_tag(std::string_view column) {
  std::string out;
  int32_t i = 0, n = static_cast<int32_t>(column.size());
  while (i < n) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(column.data(), i, n, c);
    if (c >= 0 && is_name_char(c))
      out.append(column.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    else
      out += '_';
  }
  UChar32 first = 0;
  if (!out.empty()) {
    int32_t k = 0;
    U8_NEXT(out.data(), k, static_cast<int32_t>(out.size()), first);
  }
  if (out.empty() || !(u_isalpha(first) || first == '_')) out.insert(0, "C_");
  return out;
}

std::string write_record_xml(std::string_view root, const XmlRecord& record) {
  std::string out = "<?xml version='1.0' encoding='utf-8'?>\n<";
  out += root;
  out += ">\n";
  for (const auto& f : record.columns) append_element(out, "  ", f);
  out += "  <";
  out += META_TAG;
  out += ">\n";
  for (const auto& f : record.meta) append_element(out, "    ", f);
  out += "  </";
  out += META_TAG;
  out += ">\n</";
  out += root;
  out += '>';
  return out;
}

std::filesystem::path save_record_xml(const std::filesystem::path& root, int64_t key, const util::LocalTime& now,
                                      std::string_view tag, const XmlRecord& record) {
  fs::path folder = ensure_folder(root, util::month_key(now));
  return util::write_new_file(folder, padded_key(key, 8) + "_" + util::file_timestamp(now), ".xml",
                              write_record_xml(tag, record));
}

XmlRecord parse_record_xml(std::string_view bytes) {
  pugi::xml_document doc;
  if (!within_limits(bytes, doc)) throw ValueError("Bozuk XML");
  XmlRecord rec;
  for (const auto& node : doc.document_element().children()) {
    if (node.type() != pugi::node_element) continue;
    if (std::string_view(node.name()) != META_TAG) {
      rec.columns.push_back(read_element(node));
      continue;
    }
    for (const auto& m : node.children())
      if (m.type() == pugi::node_element) rec.meta.push_back(read_element(m));
  }
  return rec;
}

}  // namespace qorvel::archive

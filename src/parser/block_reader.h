#pragma once
// Reads the KEY=VALUE fields of one product block. Its buffers are reused
// from block to block, so a list of many blocks costs no per-field allocation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/raw_fields.h"

namespace qorvel::parser {

class BlockReader {
 public:
  // Reads a block body in which 0x02 and "^B" read as one space each; false
  // when it holds no field. The views stay valid while the body does.
  bool read(std::string_view body);
  // Trimmed value of an upper-cased key of the last body read.
  std::optional<std::string_view> find(std::string_view key) const;
  // The fields of the last body read, in order of first appearance.
  RawFields fields() const;

 private:
  struct Field {
    std::string_view key;    // upper case: in the body or in upper_
    std::string_view value;  // untrimmed until read() ends
    uint64_t hash;
  };
  bool scan_keys(std::string_view body);
  bool scan_loose(std::string_view body);
  void add(std::string_view key, bool has_lower, std::string_view value);
  size_t probe(uint64_t hash, std::string_view key) const;
  void grow_index();

  void finish_values();

  std::string_view body_;  // the last body read, trimmed
  std::string upper_;   // upper-cased copies of keys written in lower case
  std::string spaced_;  // values with 0x02 or "^B" inside, read as spaces
  std::vector<Field> fields_;
  std::vector<int32_t> index_;  // open addressing over fields_, -1 empty
};

}  // namespace qorvel::parser

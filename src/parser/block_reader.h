#pragma once
// Reads the KEY=VALUE fields of one product block. The body is copied once
// into the buffer its fields will own; keys are upper-cased and separators
// inside values turned into spaces within that copy, so no field costs an
// allocation or a copy of its own.
//
// The blocks of one list carry the same keys in the same order. A block that
// repeats the key layout of an earlier one in step needs no key lookups: its
// keys are known to be distinct and the wanted ones are found by position.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/body_bits.h"
#include "parser/key_table.h"
#include "parser/raw_fields.h"

namespace qorvel::parser {

class BlockReader {
 public:
  // wanted: the upper-cased keys whose values value() gives.
  explicit BlockReader(std::vector<std::string_view> wanted);

  // Reads a block body in which 0x02 and "^B" read as one space each; false
  // when it holds no field.
  bool read(std::string_view body);
  // Trimmed value of the wanted key of that index in the last body read; the
  // view stays valid until take_fields().
  std::optional<std::string_view> value(size_t wanted) const;
  // The fields of the last body read, in order of first appearance; the
  // reader holds no fields afterwards.
  RawFields take_fields();

 private:
  std::string_view body() const { return std::string_view(text_.data(), size_); }
  bool read_in_layout();
  void set_layout_value(size_t slot, size_t start, size_t end, size_t next, size_t sep);
  bool read_any();
  bool scan_keys();
  bool scan_loose();
  size_t add_key(size_t start, size_t end);
  // Slots are made ahead, one per key, so that adding one is two stores.
  void add_slot(size_t key_off, size_t key_len) {
    RawFields::Slot& s = slots_[fields_++];
    s.key_off = key_off;
    s.key_len = key_len;
  }
  void leave_layout();
  void adopt_layout();
  void find_wanted();
  void set_value(size_t slot, size_t start, size_t end);
  size_t space_separators(size_t off, size_t len);

  std::string text_;                    // the body, then zero padding that word reads may touch
  size_t size_ = 0;                     // length of the body in text_
  std::vector<RawFields::Slot> slots_;  // the first fields_ are read
  size_t fields_ = 0;
  BodyBits bits_;

  bool in_layout_ = true;  // every key so far matched the layout in step
  bool repeated_ = false;  // some key occurred twice
  KeyTable block_keys_;    // the block's keys once it left the layout
  KeyTable layout_keys_;   // the keys of the last block read without a repeat
  std::string layout_text_;

  std::vector<std::string> wanted_;
  std::vector<KeyWords> wanted_words_;
  std::vector<size_t> wanted_in_layout_;  // npos when the layout lacks it
  std::vector<size_t> wanted_slot_;       // in the last body; npos when absent
};

}  // namespace qorvel::parser

#pragma once
// The fields of one product block: an ordered map from upper-cased key to
// trimmed value. Keys and values share one buffer so that reading a list of a
// hundred fields per product costs two allocations, not two hundred.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorvel::parser {

class RawFields {
 public:
  using Entry = std::pair<std::string_view, std::string_view>;

  class Iterator {
   public:
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(const RawFields* owner, size_t i) : owner_(owner), i_(i) {}
    Entry operator*() const { return owner_->at(i_); }
    Iterator& operator++() { ++i_; return *this; }
    Iterator operator++(int) { Iterator t = *this; ++i_; return t; }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }

   private:
    const RawFields* owner_ = nullptr;
    size_t i_ = 0;
  };

  RawFields() = default;
  RawFields(std::initializer_list<std::pair<std::string_view, std::string_view>> entries);

  // Value of an upper-cased key; absent when the key is not in the block.
  std::optional<std::string_view> get(std::string_view key) const;
  bool contains(std::string_view key) const { return index_of(key).has_value(); }
  size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  Entry at(size_t i) const {
    const Slot& s = slots_[i];
    return {std::string_view(data_.data() + s.key_off, s.key_len),
            std::string_view(data_.data() + s.val_off, s.val_len)};
  }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, slots_.size()}; }

  // A new key goes last; a known key keeps its place and takes the new value.
  void set(std::string_view key, std::string_view value);

  // Appends without looking for an existing key.
  size_t append(std::string_view key, std::string_view value);
  void replace_value(size_t i, std::string_view value);

  // Where an entry's key and value lie in the shared buffer. Made without
  // zeroing: a reader sizes its slots ahead and writes each one whole.
  struct Slot {
    Slot() {}
    size_t key_off, key_len, val_off, val_len;
  };
  // Takes a buffer and the entries that lie in it, as a reader built them.
  static RawFields adopt(std::string data, std::vector<Slot> slots);

  friend bool operator==(const RawFields& a, const RawFields& b);

 private:
  std::optional<size_t> index_of(std::string_view key) const;
  size_t store(std::string_view s);

  std::string data_;
  std::vector<Slot> slots_;
};

}  // namespace qorvel::parser

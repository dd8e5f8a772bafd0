/*
 * Stores a product block's fields as offsets into one shared buffer, so entries stay valid when
 * the buffer grows and moves. Writes append text through store, and reads build views from the
 * offsets. A view handed out earlier may dangle after the next write.
 */
#include "parser/raw_fields.h"

#include <functional>

namespace qorvel::parser {

RawFields::RawFields(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
  for (const auto& [k, v] : entries) set(k, v);
}

// The scan returns the first match, which decides if append has added a key twice.
std::optional<size_t> RawFields::index_of(std::string_view key) const {
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (s.key_len == key.size() && std::string_view(data_).substr(s.key_off, s.key_len) == key)
      return i;
  }
  return std::nullopt;
}

std::optional<std::string_view> RawFields::get(std::string_view key) const {
  auto i = index_of(key);
  if (!i) return std::nullopt;
  return at(*i).second;
}

size_t RawFields::store(std::string_view s) {
  size_t off = data_.size();
  const char* base = data_.data();
  // std::less orders pointers into unrelated buffers, where a plain < has no specified result.
  if (!s.empty() && std::less_equal<const char*>()(base, s.data()) &&
      std::less<const char*>()(s.data(), base + data_.size())) {
    std::string copy(s);  // a view into our own buffer would dangle on growth
    data_.append(copy);
  } else {
    data_.append(s);
  }
  return off;
}

void RawFields::set(std::string_view key, std::string_view value) {
  if (auto i = index_of(key)) {
    replace_value(*i, value);
  } else {
    append(key, value);
  }
}

size_t RawFields::append(std::string_view key, std::string_view value) {
  Slot s;
  s.key_off = store(key);
  s.key_len = key.size();
  s.val_off = store(value);
  s.val_len = value.size();
  slots_.push_back(s);
  return slots_.size() - 1;
}

// The old value's bytes stay in the buffer, no longer referred to.
void RawFields::replace_value(size_t i, std::string_view value) {
  size_t off = store(value);
  slots_[i].val_off = off;
  slots_[i].val_len = value.size();
}

// The offsets are not checked, so the caller must keep every slot within data.
RawFields RawFields::adopt(std::string data, std::vector<Slot> slots) {
  RawFields out;
  out.data_ = std::move(data);
  out.slots_ = std::move(slots);
  return out;
}

// Order counts, but buffer layout does not: the texts are compared, not the offsets.
bool operator==(const RawFields& a, const RawFields& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a.at(i) != b.at(i)) return false;
  return true;
}

}  // namespace qorvel::parser

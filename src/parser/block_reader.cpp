#include "parser/block_reader.h"

#include <algorithm>
#include <cstring>

#include "parser/scan.h"

namespace qorvel::parser {

namespace {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr size_t kIndexSize = 256;

uint64_t hash_key(std::string_view key) {
  uint64_t h = kFnvOffset;
  for (unsigned char c : key) h = (h ^ c) * kFnvPrime;
  return h;
}

}  // namespace

bool BlockReader::read(std::string_view body) {
  keys_.clear();
  fields_.clear();
  hashes_.clear();
  if (index_.size() != kIndexSize) index_.assign(kIndexSize, -1);
  else std::fill(index_.begin(), index_.end(), -1);
  if (!scan_keys(body) && !scan_loose(body)) return false;
  for (Field& f : fields_) f.value = scan::trim(f.value);
  return true;
}

std::optional<std::string_view> BlockReader::find(std::string_view key) const {
  if (fields_.empty()) return std::nullopt;
  int32_t f = index_[probe(hash_key(key), key)];
  if (f < 0) return std::nullopt;
  return fields_[static_cast<size_t>(f)].value;
}

// A key is a run of [A-Za-z0-9_] closed by "=" that starts the body or follows
// white space; its value runs to the next key.
bool BlockReader::scan_keys(std::string_view body) {
  const char* base = body.data();
  size_t pos = 0;
  size_t key_start = 0, key_end = 0, value_start = std::string_view::npos;
  while (pos < body.size()) {
    const void* hit = std::memchr(base + pos, '=', body.size() - pos);
    if (!hit) break;
    size_t eq = static_cast<size_t>(static_cast<const char*>(hit) - base);
    pos = eq + 1;
    size_t s = eq;
    while (s > 0 && scan::is_key_char(static_cast<unsigned char>(base[s - 1]))) --s;
    if (s == eq || (s > 0 && scan::space_before(body, s) == 0)) continue;
    if (value_start != std::string_view::npos)
      add(body.substr(key_start, key_end - key_start), body.substr(value_start, s - value_start));
    key_start = s;
    key_end = eq;
    value_start = eq + 1;
  }
  if (value_start == std::string_view::npos) return false;
  add(body.substr(key_start, key_end - key_start), body.substr(value_start));
  return true;
}

// Fallback for bodies without a proper key start: the first KEY= anywhere
// after the last "[" takes the rest of the body as its value.
bool BlockReader::scan_loose(std::string_view body) {
  size_t last_bracket = body.rfind('[');
  size_t pos = last_bracket == std::string_view::npos ? 0 : last_bracket + 1;
  while (true) {
    size_t eq = body.find('=', pos);
    if (eq == std::string_view::npos) return false;
    size_t s = eq;
    while (s > pos && scan::is_key_char(static_cast<unsigned char>(body[s - 1]))) --s;
    if (s < eq) {
      add(body.substr(s, eq - s), body.substr(eq + 1));
      return true;
    }
    pos = eq + 1;
  }
}

size_t BlockReader::probe(uint64_t hash, std::string_view key) const {
  size_t mask = index_.size() - 1;
  for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
    int32_t f = index_[i];
    if (f < 0) return i;
    const Field& fd = fields_[static_cast<size_t>(f)];
    if (hashes_[static_cast<size_t>(f)] == hash &&
        std::string_view(keys_).substr(fd.key_off, fd.key_len) == key)
      return i;
  }
}

void BlockReader::grow_index() {
  index_.assign(index_.size() * 2, -1);
  size_t mask = index_.size() - 1;
  for (size_t f = 0; f < fields_.size(); ++f) {
    size_t i = static_cast<size_t>(hashes_[f]) & mask;
    while (index_[i] >= 0) i = (i + 1) & mask;
    index_[i] = static_cast<int32_t>(f);
  }
}

void BlockReader::add(std::string_view key, std::string_view value) {
  size_t off = keys_.size();
  keys_.resize(off + key.size());
  for (size_t i = 0; i < key.size(); ++i) keys_[off + i] = scan::ascii_upper(key[i]);
  std::string_view upper = std::string_view(keys_).substr(off, key.size());
  uint64_t h = hash_key(upper);
  size_t slot = probe(h, upper);
  if (index_[slot] >= 0) {
    fields_[static_cast<size_t>(index_[slot])].value = value;  // later value, first place
    keys_.resize(off);
    return;
  }
  index_[slot] = static_cast<int32_t>(fields_.size());
  fields_.push_back({off, key.size(), value});
  hashes_.push_back(h);
  if (fields_.size() * 2 > index_.size()) grow_index();
}

RawFields BlockReader::fields() const {
  RawFields out;
  size_t bytes = keys_.size();
  for (const Field& f : fields_) bytes += f.value.size();
  out.reserve(bytes, fields_.size());
  for (const Field& f : fields_)
    out.append(std::string_view(keys_).substr(f.key_off, f.key_len), f.value);
  return out;
}

}  // namespace qorvel::parser

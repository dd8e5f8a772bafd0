// A JSON reader that keeps key order without the ordered map's linear key
// search, and stops at the nesting and value limits before they can hurt.
#include <string>
#include <unordered_map>
#include <vector>

#include "util/json_file.h"

namespace qorvel::util {

namespace {

// Objects up to this size find a repeated key by a scan; larger ones index keys.
constexpr size_t kScanKeys = 16;

// Receives the parser's events and builds the tree from them. stack_ holds the containers still
// open, innermost last; a new value goes into the top one, or becomes the root when none is open.
// Returning false from an event stops the parse, which is how the limits take effect.
class Builder final : public nlohmann::json_sax<Json> {
 public:
  explicit Builder(const JsonLimits& limits) : limits_(limits) {}

  Json take() { return std::move(root_); }

  bool null() override { return put(Json()); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  // Held until its value arrives. A nested container is inserted at its start event, before its
  // own keys overwrite key_.
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Level {
    // Points into the parent's storage. It stays valid because the parent gets no new element, and
    // so does not move its elements, until this level is closed.
    Json* value;
    std::unordered_map<std::string, size_t> index;  // filled past kScanKeys keys
  };

  bool open(Json&& empty) {
    // With a limit of 64, the 65th nested container is refused.
    if (static_cast<int>(stack_.size()) >= limits_.max_depth) return false;
    Json* slot = insert(std::move(empty));
    if (!slot) return false;
    stack_.push_back(Level{slot, {}});
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  bool put(Json&& v) { return insert(std::move(v)) != nullptr; }

  // Places a value in the open container (or as the root); null past the value limit.
  Json* insert(Json&& v) {
    // Containers count too, and so does a value that a repeated key replaces: {"a":1,"a":2} counts
    // as 3.
    if (++values_ > limits_.max_values) return nullptr;
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& parent = *stack_.back().value;
    if (parent.is_array()) {
      auto& arr = parent.get_ref<Json::array_t&>();
      arr.push_back(std::move(v));
      return &arr.back();
    }
    return insert_member(stack_.back(), std::move(v));
  }

  Json* insert_member(Level& level, Json&& v) {
    auto& obj = level.value->get_ref<Json::object_t&>();
    if (auto pos = find_key(level, obj)) {
      Json& slot = (obj.begin() + static_cast<std::ptrdiff_t>(*pos))->second;
      slot = std::move(v);
      return &slot;
    }
    // The first 16 keys are not indexed; the 17th is stored with position 16, the size before it
    // is added.
    if (obj.size() >= kScanKeys) level.index.emplace(key_, obj.size());
    obj.emplace_back(key_, std::move(v));
    return &obj.back().second;
  }

  std::optional<size_t> find_key(Level& level, const Json::object_t& obj) {
    // The index covers positions from 16 on and the scan below the first 16, so a lookup scans at
    // most 16 keys however large the object is.
    if (obj.size() > kScanKeys) {
      auto it = level.index.find(key_);
      if (it != level.index.end()) return it->second;
    }
    for (size_t i = 0, n = std::min(obj.size(), kScanKeys); i < n; ++i)
      if ((obj.begin() + static_cast<std::ptrdiff_t>(i))->first == key_) return i;
    return std::nullopt;
  }

  JsonLimits limits_;
  Json root_;
  std::vector<Level> stack_;
  std::string key_;
  size_t values_ = 0;
};

}  // namespace

std::optional<Json> parse_json_limited(std::string_view text, const JsonLimits& limits) {
  Builder builder(limits);
  bool ok = false;
  try {
    // The last argument requires the whole text to be consumed, so anything but white space after
    // the value fails.
    ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
  } catch (const Json::exception&) {
    ok = false;
  }
  if (!ok) return std::nullopt;
  return builder.take();
}

}  // namespace qorvel::util

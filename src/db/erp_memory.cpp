/*
 * Loads the number marks from their JSON file and writes them back as they change. Entries are
 * checked one by one on loading, so a bad one costs only itself.
 */
#include "db/erp_memory.h"

#include <exception>

#include "archive/number_marks_file.h"

namespace qorvel::db {

namespace {

using util::Json;

// More than the reader keeps of a band; an entry beyond it is not one it wrote.
constexpr size_t kMaxUnseen = 1000;

// Refuses a missing key, a negative value and a float such as 5.0.
std::optional<int64_t> whole_number(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  const int64_t v = it->get<int64_t>();
  if (v < 0) return std::nullopt;
  return v;
}

// One bad field refuses the whole mark, since a half-read one could hide rows.
std::optional<NumberMarks::Mark> mark_of(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  NumberMarks::Mark m;
  auto number = j.find("number");
  auto high = whole_number(j, "high_key");
  auto top = whole_number(j, "top_key");
  auto unseen = j.find("unseen");
  auto band = j.find("whole_band");
  if (number == j.end() || !number->is_string() || number->get_ref<const std::string&>().empty() || !high ||
      !top || unseen == j.end() || !unseen->is_array() || unseen->size() > kMaxUnseen || band == j.end() ||
      !band->is_boolean())
    return std::nullopt;
  m.number = number->get<std::string>();
  m.high_key = *high;
  m.top_key = *top;
  for (const Json& k : *unseen) {
    if (!k.is_number_integer()) return std::nullopt;
    m.unseen.push_back(k.get<int64_t>());
  }
  m.whole_band = band->get<bool>();
  return m;
}

Json json_of(const NumberMarks::Mark& m) {
  return Json{{"number", m.number},
              {"high_key", m.high_key},
              {"top_key", m.top_key},
              {"unseen", m.unseen},
              {"whole_band", m.whole_band}};
}

}  // namespace

void NumberMarks::keep_in(std::filesystem::path file) {
  const std::lock_guard<std::mutex> lock(mutex_);
  file_ = std::move(file);
  const std::optional<Json> j = archive::read_number_marks(file_);
  if (!j || !j->is_object()) return;
  auto marks = j->find("marks");
  if (marks == j->end() || !marks->is_object()) return;
  // A mark already in memory wins over the one in the file.
  for (const auto& [key, value] : marks->items())
    if (auto m = mark_of(value); m && !marks_.count(key)) marks_[key] = std::move(*m);
}

NumberMarks::~NumberMarks() {
  if (unsaved_) save();
}

// No timer runs: a change 0.4 s after a write only sets unsaved_, and waits for a later change or
// the destructor.
void NumberMarks::changed() {
  unsaved_ = true;
  if (std::chrono::steady_clock::now() - saved_at_ >= std::chrono::seconds(1)) save();
}

// The flag and time are set before writing, so a failed write waits for the next change. Nothing
// may escape the catch's reach, because the destructor calls this too.
void NumberMarks::save() {
  unsaved_ = false;
  saved_at_ = std::chrono::steady_clock::now();
  if (file_.empty()) return;
  Json marks = Json::object();
  for (const auto& [key, m] : marks_) marks[key] = json_of(m);
  try {
    archive::write_number_marks(file_, Json{{"marks", std::move(marks)}});
  } catch (const std::exception&) {
    // The next start reads the numbers whole.
  }
}

}  // namespace qorvel::db

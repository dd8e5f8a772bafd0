/*
 * Keeps the list of partial transfers for each pending record in a file named after the record's
 * key. Saving builds the event, takes the folder lock, gathers the earlier events, appends the new
 * one and rewrites the whole file. Loading goes through the same event parser but treats an
 * unreadable file as empty, while saving refuses to go on, because it would otherwise overwrite
 * events it could not see.
 */
#include "archive/partial_transfers.h"

#include "archive/json_record.h"
#include "archive/record_limits.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/text.h"

namespace qorvel::archive {

using util::Json;

// Each line is shown by its name, else its code, else "?". Texts that are blank after trimming are
// dropped before counting, so with five names left the first two are shown and 5 - 2 gives "+3".
std::string PartialTransferEvent::product_summary() const {
  if (products.empty()) return "—";
  std::vector<std::string> names;
  for (const auto& p : products) {
    const std::string& pick = !p.stok_adi.empty() ? p.stok_adi : !p.stok_kodu.empty() ? p.stok_kodu : "?";
    if (std::string name = util::trim(pick); !name.empty()) names.push_back(std::move(name));
  }
  if (names.size() <= 2) return util::join(names, ", ");
  return names[0] + ", " + names[1] + " +" + std::to_string(names.size() - 2);
}

namespace {

// The values are matched to the struct by position, so their order here must follow the order of
// its fields.
PartialProductLine product_from_json(const Json& j) {
  return PartialProductLine{field_int(j, "rec_no"),    field_text(j, "stok_kodu"), field_text(j, "barkodu"),
                            field_text(j, "stok_adi"), field_num(j, "miktari"),    field_num(j, "tutar")};
}

Json product_json(const PartialProductLine& p) {
  Json j = Json::object();
  j["rec_no"] = p.rec_no;
  j["stok_kodu"] = p.stok_kodu;
  j["barkodu"] = p.barkodu;
  j["stok_adi"] = p.stok_adi;
  j["miktari"] = p.miktari;
  j["tutar"] = p.tutar;
  return j;
}

// The field names must match those event_json writes: a misspelt one would read as 0 or empty
// without an error. Callers pass only objects, and product entries that are not objects are
// skipped.
PartialTransferEvent event_from_json(const Json& j) {
  PartialTransferEvent e;
  e.bekleme_blkodu = field_int(j, "bekleme_blkodu");
  e.fatura_no = field_text(j, "fatura_no");
  e.blftkodu = field_int(j, "blftkodu");
  e.created_at = field_text(j, "created_at");
  e.transferred_total = field_num(j, "transferred_total");
  e.remaining_total = field_num(j, "remaining_total");
  e.remaining_count = field_int(j, "remaining_count");
  e.message = field_text(j, "message");
  e.old_blkodu = field_int(j, "old_blkodu");
  e.new_blkodu = field_int(j, "new_blkodu");
  if (auto p = j.find("products"); p != j.end() && p->is_array())
    for (const auto& item : *p)
      if (item.is_object()) e.products.push_back(product_from_json(item));
  return e;
}

// "products" goes last although it is not the last field of the event.
Json event_json(const PartialTransferEvent& e) {
  Json j = Json::object();
  j["bekleme_blkodu"] = e.bekleme_blkodu;
  j["fatura_no"] = e.fatura_no;
  j["blftkodu"] = e.blftkodu;
  j["created_at"] = e.created_at;
  j["transferred_total"] = e.transferred_total;
  j["remaining_total"] = e.remaining_total;
  j["remaining_count"] = e.remaining_count;
  j["message"] = e.message;
  j["old_blkodu"] = e.old_blkodu;
  j["new_blkodu"] = e.new_blkodu;
  j["products"] = Json::array();
  for (const auto& p : e.products) j["products"].push_back(product_json(p));
  return j;
}

}  // namespace

PartialHistory::PartialHistory(RecordFolders folders, const util::Clock& clock)
    : folders_(std::move(folders)), clock_(clock) {}

fs::path PartialHistory::partial_root() const { return ensure_folder(folders_.app_folder, PARTIAL_DIRNAME); }

// Key 42 gives "00000042.json". Going through partial_root means that even a read creates the
// folder.
fs::path PartialHistory::history_file(int64_t key) const { return partial_root() / (padded_key(key, 8) + ".json"); }

namespace {

// Events of a history file's content; none when it is damaged. Older files hold
// a bare array of events.
std::vector<PartialTransferEvent> events_in(const std::optional<Json>& j) {
  std::vector<PartialTransferEvent> out;
  if (!j) return out;
  const Json* events = &*j;
  if (j->is_object()) {
    auto it = j->find("events");
    if (it == j->end()) return out;
    events = &*it;
  }
  if (!events->is_array()) return out;
  for (const auto& item : *events)
    if (item.is_object()) out.push_back(event_from_json(item));
  return out;
}

// A damaged history reads as empty and is rewritten; one that exists but cannot
// be read at all is never written over.
std::vector<PartialTransferEvent> events_to_extend(const fs::path& file) {
  // read_json_record gives the same empty answer for a missing file and a failed read. The status
  // is looked at here because only the second must stop the save.
  util::FileRead r = util::read_file_limited(file, kHistoryFileLimit);
  if (r.status == util::FileRead::Status::failed)
    throw RuntimeError("Parçalı aktarım geçmişi okunamadı: " + file.string() + " (" + r.error + ")");
  if (r.status == util::FileRead::Status::too_large)
    throw RuntimeError("Parçalı aktarım geçmişi okunamayacak kadar büyük: " + file.string());
  return r.ok() ? events_in(parse_json_record(r.bytes)) : std::vector<PartialTransferEvent>{};
}

}  // namespace

std::vector<PartialTransferEvent> PartialHistory::load_partial_transfers(int64_t bekleme_blkodu) const {
  // Takes no lock and relies on write_json_record replacing the file whole.
  return events_in(read_json_record(history_file(bekleme_blkodu), kHistoryFileLimit));
}

PartialTransferEvent PartialHistory::save_partial_transfer(const PartialTransferInput& in) const {
  std::string now = util::iso_timestamp(clock_.now());
  // When the split gave the record a new key, the history moves on under that key; 0 means there
  // is none.
  int64_t target = in.new_blkodu != 0 ? in.new_blkodu : in.bekleme_blkodu;
  // Filled by position in the field order of PartialTransferEvent. The event's own bekleme_blkodu
  // is the target key, not the one passed in.
  PartialTransferEvent event{target,           in.fatura_no,  in.blftkodu,   now,           in.transferred_total,
                             in.remaining_total, in.remaining_count, in.products, in.message, in.old_blkodu,
                             in.new_blkodu};

  // Another window adding to the same history at the same moment waits here.
  util::FolderLock lock(partial_root());
  // Reading, appending and writing all happen under the lock; a history read before it could lack
  // an event another window has just added, and writing it back would lose that event.
  std::vector<PartialTransferEvent> history;
  // The old key's events come first to keep the list oldest first. With old key 10 holding two
  // events and new key 15 holding none, file 15 ends up with 2 + 1 = 3, and file 10 stays as it
  // was. When both keys are equal this step is skipped, or the same events would be read twice.
  if (in.old_blkodu != 0 && in.old_blkodu != target) history = events_to_extend(history_file(in.old_blkodu));
  for (auto& e : events_to_extend(history_file(target))) history.push_back(std::move(e));
  history.push_back(event);

  Json doc = Json::object();
  doc["bekleme_blkodu"] = target;
  doc["updated_at"] = now;
  doc["events"] = Json::array();
  for (const auto& e : history) doc["events"].push_back(event_json(e));
  // A history that could not be read has already thrown by now, so the existing file is still
  // untouched in that case.
  write_json_record(history_file(target), doc);
  return event;
}

}  // namespace qorvel::archive

/*
 * Keeps one JSON file per written invoice, in month folders, and answers which invoices came from
 * a given sale. Saving writes the file and then its entry in an on-disk index from sale keys to
 * files. Lookups by sale go through that index, which is first filled from the existing files if
 * it is not yet complete, and then confirm each hit against the file itself. The other lookups
 * scan the month folders. Marking a trail rewrites its JSON in place, so its name and index entry
 * stay valid.
 */
#include "archive/invoice_trail.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "archive/json_record.h"
#include "archive/record_limits.h"
#include "archive/trail_sale_index.h"
#include "util/files.h"

namespace qorvel::archive {

using util::Json;

// The list wins when it has entries; otherwise the single key stands in, with 0 meaning no key.
// Callers thus see one form for both kinds of trail.
std::vector<int64_t> InvoiceTrail::all_bekleme_blkodlari() const {
  if (!bekleme_blkodlari.empty()) return bekleme_blkodlari;
  if (bekleme_blkodu != 0) return {bekleme_blkodu};
  return {};
}

// Rows of one table are gathered under a single entry, and tables keep the order in which they
// were first added.
void add_written_row(WrittenAmounts& amounts, const std::string& table, WrittenRow row) {
  for (WrittenTable& t : amounts)
    if (t.table == table) {
      t.rows.push_back(std::move(row));
      return;
    }
  amounts.push_back({table, {std::move(row)}});
}

namespace {

// {"FATURAHR": [{"BLKODU": 7, "MIKTARI": 2.0, ...}, ...], ...}
Json written_json(const WrittenAmounts& amounts) {
  Json j = Json::object();
  for (const WrittenTable& t : amounts) {
    Json rows = Json::array();
    for (const WrittenRow& r : t.rows) {
      Json row = Json::object();
      row["BLKODU"] = r.blkodu;
      for (const auto& [column, value] : r.values) row[column] = value;
      rows.push_back(std::move(row));
    }
    j[t.table] = std::move(rows);
  }
  return j;
}

// Leniently: rows without a key and values that are not numbers are left out.
WrittenAmounts written_of(const Json& trail) {
  WrittenAmounts out;
  auto it = trail.find("yazilan");
  // trail_json leaves this field out when no amounts were given, so its absence is normal and
  // gives an empty result.
  if (it == trail.end() || !it->is_object()) return out;
  for (const auto& [table, rows] : it->items()) {
    if (!rows.is_array()) continue;
    for (const Json& row : rows) {
      if (!row.is_object()) continue;
      WrittenRow r;
      r.blkodu = field_int(row, "BLKODU");
      if (r.blkodu <= 0) continue;
      for (const auto& [column, value] : row.items())
        if (column != "BLKODU" && value.is_number()) r.values.emplace_back(column, value.get<double>());
      add_written_row(out, table, std::move(r));
    }
  }
  return out;
}

// Accepts flags of any JSON type: null, 0, empty text and empty containers are false. Any other
// text is true, even "false".
bool truthy(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0.0;
  if (v.is_string()) return !v.get_ref<const std::string&>().empty();
  if (v.is_array() || v.is_object()) return !v.empty();
  return false;
}

Json trail_json(const TrailInput& in, const std::string& created_at) {
  // The single key and the list fill in for each other: a list of 12 and 15 without a key stores
  // key 12, and key 7 without a list stores the list [7]. When both are given, both are stored as
  // they are.
  int64_t key = in.bekleme_blkodu;
  if (key == 0 && !in.bekleme_blkodlari.empty()) key = in.bekleme_blkodlari.front();
  std::vector<int64_t> keys = in.bekleme_blkodlari;
  if (keys.empty() && in.bekleme_blkodu != 0) keys.push_back(in.bekleme_blkodu);

  Json j = Json::object();
  j["blftkodu"] = in.blftkodu;
  j["fatura_no"] = in.fatura_no;
  j["carikodu"] = in.carikodu;
  j["unvani"] = in.unvani;
  j["bekleme_blkodu"] = key;
  j["bekleme_blkodlari"] = int_array(keys);
  j["created_at"] = created_at;
  j["created_by"] = in.created_by;
  j["toplam"] = in.toplam;
  j["faturahr_kodlari"] = int_array(in.faturahr_kodlari);
  j["stokhr_kodlari"] = int_array(in.stokhr_kodlari);
  j["carihr_kodlari"] = int_array(in.carihr_kodlari);
  j["kasahr_kodlari"] = int_array(in.kasahr_kodlari);
  j["undone"] = false;
  if (!in.yazilan.empty()) j["yazilan"] = written_json(in.yazilan);
  return j;
}

std::vector<InvoiceTrail> newest_first(std::vector<InvoiceTrail> trails) {
  // Timestamps are compared as text, which works because ISO form sorts by time. Equal times put
  // the higher blftkodu first, and full ties keep their file order.
  std::stable_sort(trails.begin(), trails.end(), [](const InvoiceTrail& a, const InvoiceTrail& b) {
    return std::tie(a.created_at, a.blftkodu) > std::tie(b.created_at, b.blftkodu);
  });
  return trails;
}

}  // namespace

// Gives nothing for a file that cannot be read or is not a JSON object, which lets the listings
// skip it instead of failing.
std::optional<InvoiceTrail> read_trail(const fs::path& path) {
  auto j = read_json_record(path, kTrailFileLimit);
  if (!j || !j->is_object()) return std::nullopt;
  InvoiceTrail t;
  t.path = path;
  t.blftkodu = field_int(*j, "blftkodu");
  t.fatura_no = field_text(*j, "fatura_no");
  t.carikodu = field_text(*j, "carikodu");
  t.unvani = field_text(*j, "unvani");
  t.bekleme_blkodu = field_int(*j, "bekleme_blkodu");
  t.created_at = field_text(*j, "created_at");
  t.toplam = field_num(*j, "toplam");
  t.faturahr_kodlari = field_ints(*j, "faturahr_kodlari");
  t.stokhr_kodlari = field_ints(*j, "stokhr_kodlari");
  t.carihr_kodlari = field_ints(*j, "carihr_kodlari");
  t.kasahr_kodlari = field_ints(*j, "kasahr_kodlari");
  t.bekleme_blkodlari = field_ints(*j, "bekleme_blkodlari");
  auto undone = j->find("undone");
  t.undone = undone != j->end() && truthy(*undone);
  auto stale = j->find("stale");
  t.stale = stale != j->end() && truthy(*stale);
  t.stale_reason = field_text(*j, "stale_reason");
  t.yazilan = written_of(*j);
  return t;
}

TrailStore::TrailStore(RecordFolders folders, const util::Clock& clock)
    : folders_(std::move(folders)), clock_(clock) {}

fs::path TrailStore::trail_root() const { return ensure_folder(folders_.app_folder, TRAIL_DIRNAME); }

std::vector<std::string> TrailStore::list_months() const {
  return month_names(record_roots(trail_root(), folders_.exe_folder / TRAIL_DIRNAME));
}

std::vector<fs::path> TrailStore::roots() const {
  return record_roots(trail_root(), folders_.exe_folder / TRAIL_DIRNAME);
}

fs::path TrailStore::index_root() const { return ensure_folder(folders_.app_folder, TRAIL_INDEX_DIRNAME); }

fs::path TrailStore::save_trail(const TrailInput& in) const {
  // The clock is read once, so the month folder, the file name and created_at agree even when a
  // save runs across midnight at a month's end.
  util::LocalTime now = clock_.now();
  const std::string month = util::month_key(now);
  fs::path folder = ensure_folder(trail_root(), month);
  const Json j = trail_json(in, util::iso_timestamp(now));
  fs::path path = write_new_json_record(folder, padded_key(in.blftkodu, 7) + "_" + util::file_timestamp(now), j);
  try {
    // The keys come from the finished JSON, not from the input, so a sale given only as the single
    // key is indexed too.
    TrailSaleIndex(index_root()).add({month, path.filename().string()}, field_ints(j, "bekleme_blkodlari"));
  } catch (...) {
    // A trail the index does not know would go unseen by the "already invoiced" check.
    std::error_code ec;
    // The error_code form does not throw, so a failed removal cannot replace the index error that
    // is passed on to the caller.
    fs::remove(path, ec);
    throw;
  }
  return path;
}

std::vector<InvoiceTrail> TrailStore::list_trails(const std::optional<std::string>& month) const {
  std::vector<InvoiceTrail> out;
  for (const auto& file : month_files(roots(), month, ".json"))
    if (auto t = read_trail(file.path)) out.push_back(std::move(*t));
  return newest_first(std::move(out));
}

void TrailStore::index_earlier_trails(const TrailSaleIndex& index, const fs::path& index_folder) const {
  util::FolderLock lock(index_folder);  // one process indexes; the other waits and finds it done
  if (index.complete()) return;
  std::vector<std::pair<TrailRef, std::vector<int64_t>>> trails;
  for (const auto& file : month_files(roots(), std::nullopt, ".json"))
    if (auto t = read_trail(file.path))
      trails.push_back({{file.month, file.path.filename().string()}, t->all_bekleme_blkodlari()});
  // The complete mark must come last: if the process dies or adding throws before it, the next
  // lookup by sale repeats the whole scan rather than relying on a half-filled index.
  index.add_all(trails);
  index.mark_complete();
}

// The index only proposes files; a trail is returned when the keys read from its file include a
// wanted sale, so an outdated entry does no harm.
std::vector<InvoiceTrail> TrailStore::trails_of_sales(const std::vector<int64_t>& sale_keys) const {
  const fs::path index_folder = index_root();
  const TrailSaleIndex index(index_folder);
  if (!index.complete()) index_earlier_trails(index, index_folder);
  const std::set<int64_t> wanted(sale_keys.begin(), sale_keys.end());
  const auto trail_roots = roots();
  std::vector<InvoiceTrail> out;
  for (const TrailRef& ref : index.trails_of(sale_keys)) {
    for (const auto& root : trail_roots) {
      const fs::path path = root / ref.month / ref.name;
      std::error_code ec;
      // An entry whose file is gone, for instance after delete_trail_file, is passed over here and
      // the next root is tried.
      if (!fs::is_regular_file(path, ec)) continue;
      auto t = read_trail(path);
      // An unreadable file gets an empty key list, so the match below fails and the empty optional
      // is never dereferenced.
      const auto keys = t ? t->all_bekleme_blkodlari() : std::vector<int64_t>{};
      if (std::any_of(keys.begin(), keys.end(), [&](int64_t k) { return wanted.count(k) > 0; }))
        out.push_back(std::move(*t));
      break;  // an earlier root's file hides a later one's
    }
  }
  return newest_first(std::move(out));
}

std::vector<InvoiceTrail> TrailStore::trails_of_key(int64_t blftkodu) const {
  std::vector<InvoiceTrail> out;
  // The name filter avoids opening every file: key 42 looks for names starting with "0000042_".
  // The underscore keeps 1234567 from matching 12345678, and the key inside the file is still
  // checked afterwards.
  const std::string head = padded_key(blftkodu, 7) + "_";
  for (const auto& file : month_files(roots(), std::nullopt, ".json")) {
    if (file.path.filename().string().rfind(head, 0) != 0) continue;
    if (auto t = read_trail(file.path); t && t->blftkodu == blftkodu) out.push_back(std::move(*t));
  }
  // In file order, unlike the other lookups, which return the newest first.
  return out;
}

// Edits the JSON as read instead of rebuilding it from an InvoiceTrail, so fields that read_trail
// does not load, such as created_by, survive. An unreadable file is left alone and the caller is
// not told.
void TrailStore::mark_undone(const fs::path& path) const {
  auto j = read_json_record(path, kTrailFileLimit);
  if (!j || !j->is_object()) return;
  (*j)["undone"] = true;
  (*j)["undone_at"] = util::iso_timestamp(clock_.now());
  write_json_record(path, *j);
}

// Independent of the undone flag, so a trail can carry both. Marking again replaces the earlier
// reason and time.
void TrailStore::mark_stale(const fs::path& path, const std::string& reason) const {
  auto j = read_json_record(path, kTrailFileLimit);
  if (!j || !j->is_object()) return;
  (*j)["stale"] = true;
  (*j)["stale_reason"] = reason;
  (*j)["stale_at"] = util::iso_timestamp(clock_.now());
  write_json_record(path, *j);
}

// The index entry is not removed here; trails_of_sales copes with entries that have no file.
void TrailStore::delete_trail_file(const fs::path& path) const { remove_record_file(path); }

}  // namespace qorvel::archive

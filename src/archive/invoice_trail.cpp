#include "archive/invoice_trail.h"

#include <algorithm>
#include <tuple>

#include "archive/json_record.h"
#include "util/files.h"

namespace qorvel::archive {

using util::Json;

std::vector<int64_t> InvoiceTrail::all_bekleme_blkodlari() const {
  if (!bekleme_blkodlari.empty()) return bekleme_blkodlari;
  if (bekleme_blkodu != 0) return {bekleme_blkodu};
  return {};
}

namespace {

bool truthy(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0.0;
  if (v.is_string()) return !v.get_ref<const std::string&>().empty();
  if (v.is_array() || v.is_object()) return !v.empty();
  return false;
}

Json trail_json(const TrailInput& in, const std::string& created_at) {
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
  return j;
}


}  // namespace

std::optional<InvoiceTrail> read_trail(const fs::path& path) {
  auto j = read_json_record(path);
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
  return t;
}

TrailStore::TrailStore(RecordFolders folders, const util::Clock& clock)
    : folders_(std::move(folders)), clock_(clock) {}

fs::path TrailStore::trail_root() const { return ensure_folder(folders_.app_folder, TRAIL_DIRNAME); }

std::vector<std::string> TrailStore::list_months() const {
  return month_names(record_roots(trail_root(), folders_.exe_folder / TRAIL_DIRNAME));
}

fs::path TrailStore::save_trail(const TrailInput& in) const {
  util::LocalTime now = clock_.now();
  fs::path folder = ensure_folder(trail_root(), util::month_key(now));
  fs::path path = util::unique_path(folder, padded_key(in.blftkodu, 7) + "_" + util::file_timestamp(now), ".json");
  write_json_record(path, trail_json(in, util::iso_timestamp(now)));
  return path;
}

std::vector<InvoiceTrail> TrailStore::list_trails(const std::optional<std::string>& month) const {
  std::vector<InvoiceTrail> out;
  for (const auto& file : month_files(record_roots(trail_root(), folders_.exe_folder / TRAIL_DIRNAME), month, ".json"))
    if (auto t = read_trail(file.path)) out.push_back(std::move(*t));
  std::stable_sort(out.begin(), out.end(), [](const InvoiceTrail& a, const InvoiceTrail& b) {
    return std::tie(a.created_at, a.blftkodu) > std::tie(b.created_at, b.blftkodu);
  });
  return out;
}

void TrailStore::mark_undone(const fs::path& path) const {
  auto j = read_json_record(path);
  if (!j || !j->is_object()) return;
  (*j)["undone"] = true;
  (*j)["undone_at"] = util::iso_timestamp(clock_.now());
  write_json_record(path, *j);
}

void TrailStore::delete_trail_file(const fs::path& path) const { remove_record_file(path); }

}  // namespace qorvel::archive

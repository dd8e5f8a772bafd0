/*
 * Turns result rows into the pending-list types and large column values into text. Both row
 * builders go through decode_bekleme_text: bekleme_row_from picks a fixed set of columns by name,
 * while full_record_from walks all columns by position and keeps their order and names. Nothing
 * here holds state or touches a connection, so a result can be converted after its connection is
 * closed.
 */
#include "db/rows.h"

#include "util/text.h"

namespace qorvel::db {

namespace {

// Merges null with empty text, for fields where the two mean the same, such as a number not yet
// given.
std::string text_or_empty(const Value& v) { return decode_bekleme_text(v).value_or(std::string()); }

bool is_blob_column(const std::string& name) {
  std::string n = util::to_upper(name);
  return n == "DATASET" || n == "GENEL_BLOB" || n == "ODEME_BLOB";
}

}  // namespace

const std::vector<std::string>& bekleme_row_columns() {
  // Built once on first use, so the returned reference stays valid for the rest of the run.
  static const std::vector<std::string> cols = {"BLKODU",     "BEKLEME_ADI", "CARIKODU",   "FATURA_NO",
                                                "UNVANI",     "TOPLAM",      "DATASET",    "SUBE_KODU",
                                                "KDV_DURUMU", "FIS_NOTU",    "FAT_TARIHI", "GENEL_BLOB"};
  return cols;
}

BeklemeRow bekleme_row_from(const ResultSet& rs, size_t row) {
  auto v = [&](const char* name) -> const Value& { return rs.at(row, name); };
  BeklemeRow r;
  r.blkodu = v("BLKODU").as_int(0);
  r.bekleme_adi = text_or_empty(v("BEKLEME_ADI"));
  r.carikodu = text_or_empty(v("CARIKODU"));
  r.fatura_no = text_or_empty(v("FATURA_NO"));
  r.unvani = text_or_empty(v("UNVANI"));
  r.toplam = v("TOPLAM").as_double(0.0);
  // Stays optional, unlike the fields around it, so a null column can still be told from an empty
  // text.
  r.dataset = decode_bekleme_text(v("DATASET"));
  r.sube_kodu = text_or_empty(v("SUBE_KODU"));
  r.kdv_durumu = v("KDV_DURUMU").as_int(0);
  r.fis_notu = text_or_empty(v("FIS_NOTU"));
  r.fat_tarihi = v("FAT_TARIHI").as_opt_text();
  r.genel_blob = decode_bekleme_text(v("GENEL_BLOB"));
  return r;
}

// The first match wins. The pointer leads into rec and is valid only while rec lives and is not
// changed.
const Value* find_column(const BeklemeFullRecord& rec, const std::string& name) {
  std::string want = util::to_upper(name);
  for (const auto& [col, value] : rec)
    if (util::to_upper(col) == want) return &value;
  return nullptr;
}

BeklemeFullRecord full_record_from(const ResultSet& rs, size_t row) {
  BeklemeFullRecord rec;
  if (row >= rs.rows.size()) return rec;
  const Row& values = rs.rows[row];
  // Bounded by the shorter of the two lists, so a row with fewer values than columns gives a
  // shorter record.
  for (size_t i = 0; i < rs.columns.size() && i < values.size(); ++i) {
    const Value& v = values[i];
    // Nulls are kept as null values and never reach the decoder here, which is why its result can
    // be dereferenced unchecked.
    if (v.is<Bytes>() || (is_blob_column(rs.columns[i]) && !v.is_null()))
      rec.emplace_back(rs.columns[i], Value(*decode_bekleme_text(v)));
    else
      rec.emplace_back(rs.columns[i], v);
  }
  return rec;
}

std::optional<std::string> decode_bekleme_text(const Value& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_text()) return value.get<std::string>();
  if (value.is<Bytes>()) return util::decode_bytes(value.get<Bytes>().data);
  return value.as_text();
}

std::optional<std::string> encode_text_for_fb(const std::optional<std::string>& value,
                                              const std::string& /*charset*/) {
  return value;
}

}  // namespace qorvel::db

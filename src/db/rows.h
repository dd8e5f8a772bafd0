#pragma once
// A pending record as listed, the full record as stored, and the codecs that
// turn the large text columns into text.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/value.h"

namespace qorvel::db {

// One row of BEKLEME_LISTESI as listed. Texts as the database returns them.
struct BeklemeRow {
  int64_t blkodu = 0;
  std::string bekleme_adi;
  std::string carikodu;
  std::string fatura_no;  // empty = not invoiced
  std::string unvani;
  double toplam = 0.0;
  std::optional<std::string> dataset;
  std::string sube_kodu;
  int64_t kdv_durumu = 0;
  std::string fis_notu;
  std::optional<std::string> fat_tarihi;  // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"
  std::optional<std::string> genel_blob;

  bool operator==(const BeklemeRow&) const = default;
};

// The columns a BeklemeRow is read from, in field order.
const std::vector<std::string>& bekleme_row_columns();

// Builds a BeklemeRow from a result row by column name (case-insensitive);
// missing columns and nulls give the field's empty value. Large texts must
// already be readable values (text or bytes).
BeklemeRow bekleme_row_from(const ResultSet& rs, size_t row);

// Every column of a record, in the order the database reports them; large
// texts decoded to text.
using BeklemeFullRecord = std::vector<std::pair<std::string, Value>>;

// Value of a column by name (case-insensitive); nullptr when missing.
const Value* find_column(const BeklemeFullRecord& rec, const std::string& name);
// A full record from a result row: bytes and the three blob columns decoded.
BeklemeFullRecord full_record_from(const ResultSet& rs, size_t row);

// Text of a large column: null gives absent, text stays, bytes are read as
// UTF-8, else Windows-1254, else Latin-1; other values give their text form.
std::optional<std::string> decode_bekleme_text(const Value& value);
// Text handed to Firebird: the connection's character set converts it, so the
// value passes unchanged whatever `charset` is.
std::optional<std::string> encode_text_for_fb(const std::optional<std::string>& value,
                                              const std::string& charset);

}  // namespace qorvel::db

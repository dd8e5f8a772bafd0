#pragma once
// What a pending record's own columns say about it: whether it is already
// invoiced, its state text, and the search / hide-invoiced filter of the list.
// The window's list and the command line read the list through these alone.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "db/rows.h"

namespace qorvel::transfer {

inline constexpr const char* FATURA_NOTE_PREFIX = "faturalandı";
inline constexpr const char* NOT_INVOICED_LABEL = "aktarılmadı";

// FATURA_NO not blank, or a note that begins with "faturalandı" after plain
// (not Turkish) lower-casing.
bool is_invoiced(const db::BeklemeRow& row);
// "aktarıldı · {fatura_no}", "faturalandı" or "aktarılmadı".
std::string durum_text(const db::BeklemeRow& row);

// What the filter reads of a record: BLKODU, name, customer code, title, note
// and FATURA_NO lower-cased, plainly and as Turkish (empty where both agree),
// and the invoiced test. Made once when the list loads, so that a keystroke
// lower-cases nothing but its own text.
struct SearchKey {
  std::array<std::string, 6> fields;
  std::array<std::string, 6> turkish;
  bool invoiced = false;
};
SearchKey search_key(const db::BeklemeRow& row);
std::vector<SearchKey> search_keys(const std::vector<db::BeklemeRow>& rows);

struct FilterResult {
  std::vector<size_t> shown;  // positions in the given rows, in their order; no row is copied
  std::string label;          // "Toplam: n", "Gösterilen: …"
};
// Search text (trimmed) found in any one field of a key, both lower-cased
// plainly or both as Turkish ("ilknur" finds "İlknur", "TARIM" finds "tarım",
// and never fewer rows than the plain rule alone); invoiced records dropped
// when `hide_invoiced`.
FilterResult filter_rows(const std::vector<SearchKey>& keys, const std::string& search_text, bool hide_invoiced);
FilterResult filter_rows(const std::vector<db::BeklemeRow>& rows, const std::string& search_text,
                         bool hide_invoiced);

}  // namespace qorvel::transfer

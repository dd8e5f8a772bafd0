/*
 * Derives a record's state text and its search key from the same invoiced test, so the text and
 * the hide filter cannot disagree. The filter is a substring search over keys lower-cased
 * beforehand; the overload that takes rows builds these keys for one call and passes them on.
 * Results are positions in the list given, so keys must be in the order of the rows they stand
 * for.
 */
#include "transfer/pending_state.h"

#include "util/text.h"
#include "util/turkish_case.h"

namespace qorvel::transfer {

namespace {

struct Query {
  std::string plain;
  std::string turkish;
  bool same = false;  // both lower-casings agree
};

bool contains(const std::string& field, const std::string& q) { return field.find(q) != std::string::npos; }

// A field matches its own kind of lower-casing: plain against plain, Turkish
// against Turkish (where a field's Turkish form is empty it equals the plain one).
bool matches(const SearchKey& key, const Query& q) {
  for (size_t i = 0; i < key.fields.size(); ++i) {
    if (contains(key.fields[i], q.plain)) return true;
    const bool field_differs = !key.turkish[i].empty();
    if (!field_differs && q.same) continue;  // the same search once more
    // Searching "TARIM" gives "tarim" plainly and "tarım" as Turkish. A field "tarım" is the same
    // in both forms, so its Turkish slot is empty and the Turkish query is held against the plain
    // field, which matches.
    if (contains(field_differs ? key.turkish[i] : key.fields[i], q.turkish)) return true;
  }
  return false;
}

}  // namespace

bool is_invoiced(const db::BeklemeRow& row) {
  if (!util::trim(row.fatura_no).empty()) return true;
  return util::starts_with(util::to_lower(util::trim(row.fis_notu)), FATURA_NOTE_PREFIX);
}

std::string durum_text(const db::BeklemeRow& row) {
  if (!is_invoiced(row)) return NOT_INVOICED_LABEL;
  const std::string no = util::trim(row.fatura_no);
  // Invoiced by its note alone: there is no number to show.
  if (no.empty()) return FATURA_NOTE_PREFIX;
  return "aktarıldı · " + no;
}

SearchKey search_key(const db::BeklemeRow& row) {
  const std::array<const std::string*, 5> texts{&row.bekleme_adi, &row.carikodu, &row.unvani, &row.fis_notu,
                                                &row.fatura_no};
  SearchKey key;
  // The key number takes slot 0 and the texts follow from slot 1, hence `i + 1` below. Digits have
  // no case, so slot 0 never gets a Turkish form.
  key.fields[0] = std::to_string(row.blkodu);
  for (size_t i = 0; i < texts.size(); ++i) {
    key.fields[i + 1] = util::to_lower(*texts[i]);
    std::string turkish = util::to_lower_turkish(*texts[i]);
    if (turkish != key.fields[i + 1]) key.turkish[i + 1] = std::move(turkish);
  }
  key.invoiced = is_invoiced(row);
  return key;
}

std::vector<SearchKey> search_keys(const std::vector<db::BeklemeRow>& rows) {
  std::vector<SearchKey> keys;
  keys.reserve(rows.size());
  for (const db::BeklemeRow& row : rows) keys.push_back(search_key(row));
  return keys;
}

FilterResult filter_rows(const std::vector<db::BeklemeRow>& rows, const std::string& search_text,
                         bool hide_invoiced) {
  return filter_rows(search_keys(rows), search_text, hide_invoiced);
}

FilterResult filter_rows(const std::vector<SearchKey>& keys, const std::string& search_text, bool hide_invoiced) {
  const std::string trimmed = util::trim(search_text);
  Query q{util::to_lower(trimmed), util::to_lower_turkish(trimmed)};
  q.same = q.plain == q.turkish;
  FilterResult result;
  size_t invoiced = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const bool inv = keys[i].invoiced;
    // Counted before the search is applied, so the hidden count in the label does not depend on
    // the search text.
    if (inv) ++invoiced;
    if (hide_invoiced && inv) continue;
    if (!trimmed.empty() && !matches(keys[i], q)) continue;
    result.shown.push_back(i);
  }
  const size_t shown = result.shown.size();
  const size_t hidden = hide_invoiced ? invoiced : 0;
  // With 10 records, 4 of them invoiced and hidden, an empty search gives 6 shown and 4 hidden. A
  // search that finds 2 gives "2 / 10", where the 10 still includes the hidden ones. If nothing is
  // hidden or searched, only the total is given.
  if (hide_invoiced && hidden > 0 && trimmed.empty()) {
    result.label = "Gösterilen: " + std::to_string(shown) + "  ·  Gizli (aktarılmış): " + std::to_string(invoiced);
  } else if (!trimmed.empty()) {
    result.label = "Gösterilen: " + std::to_string(shown) + " / " + std::to_string(keys.size());
  } else {
    result.label = "Toplam: " + std::to_string(keys.size());
  }
  return result;
}

}  // namespace qorvel::transfer

#include "transfer/pending_state.h"

#include "util/text.h"

namespace qorvel::transfer {

namespace {

bool matches(const SearchKey& key, const std::string& q) {
  for (const std::string& field : key.fields) {
    if (field.find(q) != std::string::npos) return true;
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
  if (no.empty()) return FATURA_NOTE_PREFIX;
  return "aktarıldı · " + no;
}

SearchKey search_key(const db::BeklemeRow& row) {
  return {{std::to_string(row.blkodu), util::to_lower(row.bekleme_adi), util::to_lower(row.carikodu),
           util::to_lower(row.unvani), util::to_lower(row.fis_notu), util::to_lower(row.fatura_no)},
          is_invoiced(row)};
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
  const std::string q = util::to_lower(util::trim(search_text));
  FilterResult result;
  size_t invoiced = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const bool inv = keys[i].invoiced;
    if (inv) ++invoiced;
    if (hide_invoiced && inv) continue;
    if (!q.empty() && !matches(keys[i], q)) continue;
    result.shown.push_back(i);
  }
  const size_t shown = result.shown.size();
  const size_t hidden = hide_invoiced ? invoiced : 0;
  if (hide_invoiced && hidden > 0 && q.empty()) {
    result.label = "Gösterilen: " + std::to_string(shown) + "  ·  Gizli (aktarılmış): " + std::to_string(invoiced);
  } else if (!q.empty()) {
    result.label = "Gösterilen: " + std::to_string(shown) + " / " + std::to_string(keys.size());
  } else {
    result.label = "Toplam: " + std::to_string(keys.size());
  }
  return result;
}

}  // namespace qorvel::transfer

// Reading and rewriting the tags of GENEL_BLOB.
#include <array>

#include "parser/blob_tags.h"
#include "parser/iskonto.h"
#include "parser/scan.h"
#include "util/numbers.h"
#include "util/text.h"

namespace qorvel::parser {

namespace {

struct SlotTags {
  std::string_view amount, rate;
};

// Every slot other than 0, 2 and 3 uses the ISK_1 tags.
SlotTags slot_tags(int slot) {
  switch (slot) {
    case 2: return {"ISK_2", "ISK_2_ORAN"};
    case 3: return {"ISK_3", "ISK_3_ORAN"};
    case 0: return {"ISK_CARI", "ISK_CARI_ORAN"};
    default: return {"ISK_1", "ISK_1_ORAN"};
  }
}

// The key must already have gone through tag_key(). No value means the tag is not a total and its
// body stays untouched.
std::optional<double> total_for(std::string_view key, const IskontoTotals& t) {
  if (key == "GENEL_TOPLAM" || key == "TOPLAM" || key == "TOPLAM_GENEL" || key == "KALAN")
    return t.genel;
  if (key == "TOPLAM_ALT") return t.alt;
  if (key == "TOPLAM_ARA") return t.ara;
  if (key == "TOPLAM_ISK") return t.isk_tutar;
  if (key == "KDV" || key == "KDV_TUTARI") return t.kdv;
  return std::nullopt;
}

}  // namespace

std::map<std::string, std::string> parse_genel_blob_tags(std::optional<std::string_view> text) {
  std::map<std::string, std::string> out;
  if (!text) return out;
  // The tags are views into this repaired copy, so it has to live until the loop is done.
  std::string s = util::utf8_replace_invalid(*text);
  std::string_view v(s);
  // When a tag occurs twice, the later body replaces the earlier one.
  for (const BlobTag& t : scan_blob_tags(v))
    out[tag_key(t.name)] = std::string(scan::trim(v.substr(t.body_begin, t.body_end - t.body_begin)));
  return out;
}

std::optional<std::string> rewrite_genel_blob(std::optional<std::string_view> blob,
                                              const AltIskonto& iskonto,
                                              const std::vector<BeklemeProduct>& remaining) {
  if (!blob) return std::nullopt;
  std::string text = util::utf8_replace_invalid(*blob);
  if (scan::is_blank(text)) return text;
  IskontoTotals totals = compute_iskonto_totals(remaining, iskonto);
  SlotTags names = slot_tags(iskonto.slot);
  bool active = iskonto.active();
  std::string out;
  out.reserve(text.size() + 64);
  // Everything in v before this position is already in out or has been replaced. This relies on
  // the tags coming in text order.
  size_t copied = 0;
  std::string_view v(text);
  for (const BlobTag& t : scan_blob_tags(v)) {
    std::string key = tag_key(t.name);
    std::optional<double> value;
    // The discount tags of the chosen slot are set only while the discount is active, and the rate
    // only when it is above 0; otherwise they keep their old text.
    if (active && key == names.amount) value = totals.isk_tutar;
    else if (active && iskonto.oran > 0 && key == names.rate) value = iskonto.oran;
    else value = total_for(key, totals);
    if (!value) continue;
    out.append(v.substr(copied, t.body_begin - copied));
    out.append("\r\n").append(util::decimal_text(*value, 6)).append("\r\n");
    // Skips the old body, so the closing part of the tag is copied with the next stretch or with
    // the tail.
    copied = t.body_end;
  }
  out.append(v.substr(copied));
  return out;
}

}  // namespace qorvel::parser

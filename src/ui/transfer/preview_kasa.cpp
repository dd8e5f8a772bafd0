/*
 * Works out which cash box names to offer, which one to show and how the box behaves, handing back
 * plain values for the caller to apply. Blank names are dropped before a list is offered, and
 * names are compared by case folding, so a default differing only in case adds no second entry.
 */
#include "ui/transfer/preview_kasa.h"

#include <algorithm>

#include "util/text.h"

namespace qorvel::ui {

namespace {

std::vector<std::string> non_blank(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names)
    if (!util::trim(n).empty()) out.push_back(n);
  return out;
}

bool has_name(const std::vector<std::string>& names, const std::string& wanted) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return util::casefold_equal(n, wanted); });
}

}  // namespace

std::vector<std::string> kasa_choices(const std::vector<std::string>& names,
                                      const std::string& default_kasa) {
  std::vector<std::string> out = non_blank(names);
  std::string wanted = util::trim(default_kasa);
  if (!wanted.empty() && !has_name(out, wanted)) out.insert(out.begin(), wanted);
  return out;
}

std::string pick_default_kasa(const std::vector<std::string>& names,
                              const std::string& default_kasa) {
  std::string wanted = util::trim(default_kasa);
  // Takes the front name as given: blanks are not filtered here, so callers pass a cleaned list.
  if (wanted.empty()) return names.empty() ? std::string() : names.front();
  for (const auto& n : names)
    if (util::casefold_equal(n, wanted)) return n;
  return wanted;
}

KasaUpdate set_kasalar_update(const std::vector<std::string>& names,
                              const std::optional<std::string>& default_kasa,
                              const std::string& last_preset, const std::string& current_text) {
  std::string wanted;
  // First non-blank wins: the given default, then the last preset, then the text in the box. If
  // all are blank, wanted ends empty.
  for (const std::string& c :
       {default_kasa.value_or(std::string()), last_preset, current_text}) {
    wanted = util::trim(c);
    if (!wanted.empty()) break;
  }
  KasaUpdate up;
  std::vector<std::string> list = non_blank(names);
  // With no usable names replace_list and remember stay false, so only the text is set.
  if (list.empty()) {
    up.text = wanted.empty() ? current_text : wanted;
    return up;
  }
  if (!wanted.empty() && !has_name(list, wanted)) list.insert(list.begin(), wanted);
  up.replace_list = true;
  // For the list {"Merkez"}, wanted "merkez" gives "Merkez", while wanted "Depo" was put in front
  // above and is picked as it is.
  up.text = pick_default_kasa(list, wanted);
  up.remember = true;
  up.names = std::move(list);
  return up;
}

KasaBoxState kasa_box_state(bool kapali, bool has_names) {
  if (!kapali) return KasaBoxState::disabled;
  return has_names ? KasaBoxState::pick_list : KasaBoxState::free_text;
}

}  // namespace qorvel::ui

/*
 * Translates between the stored filter text and a window that has both a pick list and a free text
 * field. At the start the stored names are split into list entries to select and a remainder to
 * type; on confirming, both sources are merged into one text again. Matching uses trimmed,
 * case-folded copies, while the names shown keep their own spelling.
 */
#include "ui/main/kaydeden_choice.h"

#include <set>

#include "db/bekleme_filter.h"
#include "util/text.h"

namespace qorvel::ui {

KaydedenChoiceStart kaydeden_choice_start(const std::vector<std::string>& offered,
                                          const std::string& current) {
  KaydedenChoiceStart start;
  std::set<std::string> offered_folded;
  for (const std::string& name : offered) {
    if (util::trim(name).empty()) continue;
    start.names.push_back(name);
    offered_folded.insert(util::casefold(util::trim(name)));
  }
  const std::vector<std::string> wanted = db::parse_kaydeden_list(current);
  std::set<std::string> wanted_folded;
  std::vector<std::string> missing;
  for (const std::string& name : wanted) {
    const std::string folded = util::casefold(name);
    wanted_folded.insert(folded);
    // With "Kasa" and "Depo" offered and "KASA, Ofis" stored, index 0 is preselected and "Ofis"
    // goes to the text field.
    if (!offered_folded.count(folded)) missing.push_back(name);
  }
  // Indexes count within start.names, not offered, since dropped blanks shift the positions.
  for (size_t i = 0; i < start.names.size(); ++i) {
    if (wanted_folded.count(util::casefold(util::trim(start.names[i])))) start.preselected.push_back(i);
  }
  start.manual = db::format_kaydeden_list(missing);
  return start;
}

std::optional<std::string> kaydeden_choice_result(const std::vector<std::string>& selected,
                                                  const std::string& manual) {
  std::vector<std::string> parts;
  for (const std::string& name : selected) {
    if (std::string t = util::trim(name); !t.empty()) parts.push_back(std::move(t));
  }
  for (std::string& name : db::parse_kaydeden_list(manual)) parts.push_back(std::move(name));
  // Joining and parsing again puts picked and typed names through the same parser, so a name
  // present in both sources appears once.
  const std::vector<std::string> names = db::parse_kaydeden_list(util::join(parts, ", "));
  if (names.empty()) return std::nullopt;
  return db::format_kaydeden_list(names);
}

std::string kaydeden_selection_text(size_t selected) {
  std::string text = "Seçili: " + std::to_string(selected);
  if (selected <= 1) text += " · Ctrl ile çoklu seçim";
  return text;
}

}  // namespace qorvel::ui

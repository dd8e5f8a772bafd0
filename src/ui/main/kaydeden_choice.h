#pragma once
// The recorder choice without widgets: what the window starts with and what
// confirming it gives.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qorvel::ui {

struct KaydedenChoiceStart {
  std::vector<std::string> names;   // offered names, blank ones dropped, caller's order
  std::vector<size_t> preselected;  // indexes into names
  std::string manual;               // current names that are not offered
};

// Names match by full Unicode case folding (no language rules).
KaydedenChoiceStart kaydeden_choice_start(const std::vector<std::string>& offered,
                                          const std::string& current);

// Selected list names (list order) then the typed names, duplicates dropped
// case-insensitively (first form kept), joined by ", "; absent when none.
std::optional<std::string> kaydeden_choice_result(const std::vector<std::string>& selected,
                                                  const std::string& manual);

// "Seçili: n · Ctrl ile çoklu seçim" while n < 2, else "Seçili: n".
std::string kaydeden_selection_text(size_t selected);

}  // namespace qorvel::ui

#pragma once
// Cash-box choices of the invoice preview: the list, the preset and how a
// late list from the ERP replaces them. No widget.
#include <optional>
#include <string>
#include <vector>

namespace qorvel::ui {

// Names without blanks; a default that no name equals (Unicode case folding)
// goes in front, so the default is always a choice.
std::vector<std::string> kasa_choices(const std::vector<std::string>& names,
                                      const std::string& default_kasa);

// The name equal to the default as the list writes it; the first name when
// there is no default.
std::string pick_default_kasa(const std::vector<std::string>& names,
                              const std::string& default_kasa);

struct KasaUpdate {
  bool replace_list = false;
  std::vector<std::string> names;  // when replace_list
  std::string text;                // text to show in the box
  bool remember = false;           // text becomes the new preset
};
// A list that arrived from the ERP after the window opened.
KasaUpdate set_kasalar_update(const std::vector<std::string>& names,
                              const std::optional<std::string>& default_kasa,
                              const std::string& last_preset, const std::string& current_text);

enum class KasaBoxState { disabled, pick_list, free_text };
KasaBoxState kasa_box_state(bool kapali, bool has_names);

}  // namespace qorvel::ui

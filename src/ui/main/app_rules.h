#pragma once
// Main-window rules that need no widget: the transfer button and the status
// tones.
#include <string>

#include "ui/theme/theme_colors.h"

namespace qorvel::ui {

enum class Tone { normal, warning, success, error };

struct ToneColors {
  Color fill;
  Color text;
};
ToneColors tone_colors(Tone tone);

struct InvoiceButtonLook {
  std::string text;
  int width_chars = 0;
  bool active = true;  // primary look; false = border fill, muted text
};
// "⬆  Aktar (n)" for several rows, "⬆  ERP'ye aktar" for one or none,
// "ERP aktarım — kapalı" when transfer is switched off.
InvoiceButtonLook invoice_button_look(bool invoice_enabled, int selected_rows);

// Status-bar text cut to its 160 characters.
std::string status_text_cut(const std::string& text);

}  // namespace qorvel::ui

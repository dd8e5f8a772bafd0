/*
 * Maps a tone, or the transfer setting and row count, to the colours and text shown, and limits
 * status text to its length.
 */
#include "ui/main/app_rules.h"

#include "util/text.h"

namespace qorvel::ui {

ToneColors tone_colors(Tone tone) {
  switch (tone) {
    case Tone::warning: return {Color::warning, Color::primary_text};
    case Tone::success: return {Color::success, Color::primary_text};
    case Tone::error: return {Color::danger, Color::primary_text};
    case Tone::normal: break;
  }
  return {Color::tree_head, Color::text};
}

InvoiceButtonLook invoice_button_look(bool invoice_enabled, int selected_rows) {
  if (!invoice_enabled) return {"ERP aktarım — kapalı", 20, false};
  // Zero or one row falls through to the plain caption, so a count appears from 2 up: 3 rows give
  // "(3)".
  if (selected_rows > 1) return {"⬆  Aktar (" + std::to_string(selected_rows) + ")", 14, true};
  return {"⬆  ERP'ye aktar", 16, true};
}

std::string status_text_cut(const std::string& text) { return util::utf8_left(text, 160); }

}  // namespace qorvel::ui

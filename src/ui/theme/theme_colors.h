#pragma once
// The named colours every window takes its look from.
#include <QColor>

namespace qorvel::ui {

enum class Color {
  bg, surface, surface_tint, header, header_accent, header_stripe, header_text, header_muted,
  brand, primary, primary_hover, primary_text, secondary, secondary_hover, secondary_text,
  accent_soft, info, success, success_bg, warning, danger, danger_bg, danger_soft, border,
  border_soft, text, text_muted, tree_head, tree_head_text, tree_alt, tree_select,
  tree_select_text, chip_cari_bg, chip_cari_fg, chip_toplam_bg, chip_toplam_fg, chip_urun_bg,
  chip_urun_fg, sube_trg, sube_man, sube_other, ribbon, tab_active,
  danger_pressed,  // pressed fill of the danger button
  heading_pressed,  // pressed / hovered fill of list headings
  text_disabled     // text of disabled controls and menu entries
};

// "#rrggbb" of a named colour.
const char* color_hex(Color c);
inline QColor color(Color c) { return QColor(color_hex(c)); }

// WCAG contrast ratio of two colours (1 to 21).
double contrast_ratio(const QColor& a, const QColor& b);
double contrast_ratio(Color a, Color b);

// Progress bars: a fill that stands out from its track by at least 3:1.
inline constexpr Color kProgressFill = Color::primary_hover;
inline constexpr Color kProgressTrack = Color::surface;

}  // namespace qorvel::ui
